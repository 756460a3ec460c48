// The conditions of the ship AI asked as the interpreter asks them: a
// running ship with a target, the interpreter's globals set for them, and
// each answer taken both through the guest-to-host map and from a one-rule
// program of the running ship whose condition table holds the handler.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/space/ai/ai_program_test.h"

class AiConditionTest : public AiProgramTest {
 protected:
  // The opcode that the one-rule programs plant their condition at.
  static constexpr std::uint32_t kConditionOpcode = 7;

  void SetUp() override;

  // The answer (the low byte of eax) of `condition` to an operand of
  // `words`, through the map. The one-rule program must agree with it; the
  // debug prints recorded are those of the map's call alone.
  bool holds(GameFn condition, const std::vector<std::uint32_t>& words);
  // Whether the action of a one-rule program ran, the rule's condition
  // `condition` with an operand of `words`, after one run of the running
  // ship's program; the operand stays at `last_operand`.
  bool fires(GameFn condition, const std::vector<std::uint32_t>& words);

  // Gives the running ship `target` (0 for none), as the interpreter sees it.
  void set_target(std::uint32_t target) const;

  static std::uint32_t word(float value) { return std::bit_cast<std::uint32_t>(value); }
  static std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

  ShipRecord ship_{0};
  ShipRecord target_{0};
  std::uint32_t last_operand = 0;
};
