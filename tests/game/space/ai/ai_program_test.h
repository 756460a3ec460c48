// A space scene whose ships run tactics programs: the handler tables of the
// game's data are planted with faked conditions and actions, the display
// slots are recorded fakes, and programs are loaded from builders through
// the loader and the resource fakes.
//
// Every condition opcode is served by a fake whose answer is the first word
// of its operand (a rule holds when its low byte is non-zero); every action
// opcode by a fake that only records its call. A test may give one opcode
// a handler of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ai_program_records.h"
#include "tests/game/support/space_test.h"
#include "tests/game/support/tactics_builder.h"

// The game functions whose guest addresses the tables hold in these tests:
// two that no handler of the tables calls, so that every handler can run
// for real beside them.
inline constexpr GameFn kFakeCondition = GameFn::ship_find_target;
inline constexpr GameFn kFakeAction = GameFn::ship_update_step;

// The start-label text of the game's data, as the tests write it.
inline constexpr std::string_view kStartLabel = "start";

class AiProgramTest : public SpaceTest {
 protected:
  void SetUp() override;

  // Puts `function` into the table for `opcode`.
  static void plant_condition(std::uint32_t opcode, GameFn function);
  static void plant_action(std::uint32_t opcode, GameFn function);

  // A text in guest memory.
  static std::uint32_t guest_text(std::string_view text);

  // Loads `tactics` under `name` for `ship` with the game's loader.
  ShipAiProgram load(const TacticsBuilder& tactics, const ShipRecord& ship,
                     std::string_view name = "FIGHTER");

  // The conditions and actions the fakes served, oldest first: "c" or "a"
  // and the offset of the record from the start of the data.
  std::vector<std::string> handler_calls(const ShipAiProgram& program) const;

  // A guest address in the program's data, and an offset from one.
  static std::uint32_t at(const ShipAiProgram& program, std::uint32_t offset) {
    return program.data().get() + offset;
  }
  static std::uint32_t offset_of(const ShipAiProgram& program, std::uint32_t address) {
    return address - program.data().get();
  }
  // The records of the current rule level, newest first, and the return
  // points, next first, as offsets.
  static std::vector<std::uint32_t> current_rules(const ShipAiProgram& program);
  static std::vector<std::uint32_t> return_points(const ShipAiProgram& program);

  // How many debug prints used `format`.
  static std::size_t prints_of(std::uint32_t format);
};
