// The actions of the ship AI run as the interpreter runs them: the running
// ship (kind 5) and its target (kind 6) of the condition tests, the case
// tables of the game's code planted with their real cases, and the camera's
// shot requests recorded. With MX_MSGLOG set, the runtime's replacements of
// the named entry points log every post and warp that reaches them.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/space/ai/ai_condition_test.h"

class AiActionTest : public AiConditionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `action` through the map on an operand of `words` (followed by a
  // zero word); returns the operand's address.
  std::uint32_t act(GameFn action, const std::vector<std::uint32_t>& words);

  // The camera's shot requests: subject, kind and priority of each.
  std::vector<std::vector<std::uint32_t>> shot_requests() const;

  // The debug prints that one line of `format` with no values leaves; none
  // for a format of 0.
  static std::vector<std::vector<std::uint32_t>> debug_lines(std::uint32_t format);
  // The formats of the debug prints recorded so far.
  static std::vector<std::uint32_t> printed_formats();
};
