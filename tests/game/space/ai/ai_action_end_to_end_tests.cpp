// A tactics program of the space bench run by the real interpreter: a rule
// whose real position condition calls a sequence of three real actions,
// with the real 3D maths, case tables and camera shot list behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/registry/registry.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_program_test.h"
#include "tests/game/support/ai_action_cases.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kPositionCondition = 3;
constexpr std::uint32_t kGoalAction = 20, kEvasionAction = 21, kSystemAction = 22;

class AiActionEndToEnd : public AiProgramTest {
 protected:
  void SetUp() override {
    AiProgramTest::SetUp();
    poke_ai_action_cases();
    plant_shot_tables();
    plant_condition(kPositionCondition, GameFn::ai_compare_position);
    plant_action(kGoalAction, GameFn::ai_adjust_goal_point);
    plant_action(kEvasionAction, GameFn::ai_adjust_evasion_offset);
    plant_action(kSystemAction, GameFn::ai_adjust_system_field);
    mode7_screen().computer_control().set(1);
    set_game_clock(1000);
    // Radii: twice a ship's size.
    wrf32(0x4FA5D8, 2.0f);
    ship_ = add_ship({.kind = 5, .position = {10, 0, 0}});
    target_ = add_ship({.kind = 6, .position = {900, 40, 0}});
    ship_.size().set(10);
    target_.size().set(10);
    ship_.target().set(target_.address());
    ship_.flight_control(0).set(75);
    ShipSystemSet(ship_.systems().get()).system(3).level().set(20);
  }

  // While the ship's x lies above 0 its rule calls the sequence: the goal's
  // x becomes the target's, the first evasion offset grows by 40 and the
  // level of system 3 by 5.
  ShipAiProgram load_program() {
    TacticsBuilder tactics;
    tactics.rule(kPositionCondition, {1, 0, std::bit_cast<std::uint32_t>(0.0f), 1});
    const std::uint32_t call = tactics.call(0);
    tactics.label("MAIN", 0);
    const std::uint32_t sequence = tactics.action(kGoalAction, {1, 24, 0, 10});
    tactics.action(kEvasionAction, {11, 11, 0, 40});
    tactics.action(kSystemAction, {3, 0, 5, 11});
    tactics.label("CLOSE IN", sequence);
    tactics.set_operand_word(call, 1, sequence);
    return load(tactics, ship_);
  }

  std::vector<CameraShot> shots_of(const ShipRecord& ship) const {
    std::vector<CameraShot> shots;
    for (std::uint32_t entry = 0; entry < CameraShot::kTableEntries; ++entry)
      if (camera_shot(entry).subject().get() == ship.address()) shots.push_back(camera_shot(entry));
    return shots;
  }

  ShipRecord ship_{0};
  ShipRecord target_{0};
};

TEST_F(AiActionEndToEnd, ARuleThatHoldsRunsItsThreeActionsOnTheShip) {
  const ShipAiProgram program = load_program();
  // The rule and its call, then one action a run.
  for (int run = 0; run < 4; ++run) game_call<GameFn::run_ship_ai>(program.address());

  EXPECT_EQ(ship_.has_camera_point().get(), 1);
  EXPECT_EQ(ship_.camera_point().get(), (Vec3fValue{900, 0, 0}));
  EXPECT_EQ(ship_.flight_control(0).get(), 100.0f);
  EXPECT_EQ(ShipSystemSet(ship_.systems().get()).system(3).level().get(), 25);
  // The goal lies 40 from the target, whose radius is 20: the camera is
  // asked for the goal's shot.
  const std::vector<CameraShot> shots = shots_of(ship_);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].kind().get(), 4);
  EXPECT_EQ(shots[0].priority().get(), kShipNotSelected | 0x2000);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(AiActionEndToEnd, ARuleThatDoesNotHoldLeavesTheShipAlone) {
  ship_.position().x().set(-10);
  const ShipAiProgram program = load_program();
  const std::vector<std::uint8_t> before = peek_bytes(ship_.address(), ShipRecord::kBytes);
  for (int run = 0; run < 4; ++run) game_call<GameFn::run_ship_ai>(program.address());
  EXPECT_EQ(peek_bytes(ship_.address(), ShipRecord::kBytes), before);
  EXPECT_EQ(ShipSystemSet(ship_.systems().get()).system(3).level().get(), 20);
  EXPECT_TRUE(shots_of(ship_).empty());
}

// Each record's operand is as short as its routine's fields allow, or its
// text runs past the record: what lies behind each record (the next record,
// the end of the resource) must read as zeros.
TEST_F(AiActionEndToEnd, RoutinesReadNothingPastTheirRecordsOperand) {
  constexpr std::uint32_t kTraceAction = 23, kTextAction = 24, kAssignCode = 10;
  constexpr std::uint32_t kDebugTextFormat = 0x4FA812;
  plant_action(kTraceAction, GameFn::ai_set_trace);
  plant_action(kTextAction, GameFn::ai_debug_text);
  TacticsBuilder tactics;
  // Its operation would be the kind word of the record behind: assign.
  tactics.action(kSystemAction, {3, 0, 5});
  tactics.record(kAssignCode, 0);
  // Its word would be the kind word of the text action behind.
  tactics.action(kTraceAction);
  // "AAAA" would run on into the record behind.
  tactics.action(kTextAction, {0, 0x41414141});
  tactics.action(kEvasionAction, {11, 11, 0, 40});
  // The last record: the operation and value would lie behind the resource.
  tactics.action(kSystemAction, {3});
  const ShipAiProgram program = load(tactics, ship_);

  for (int run = 0; run < 14; ++run) game_call<GameFn::run_ship_ai>(program.address());

  EXPECT_FALSE(read_past_a_resource());
  EXPECT_EQ(ShipSystemSet(ship_.systems().get()).system(3).level().get(), 20);
  EXPECT_EQ(program.trace().get(), 0u);
  EXPECT_EQ(prints_of(kDebugTextFormat), 0u);
  EXPECT_EQ(ship_.flight_control(0).get(), 100.0f) << "a whole operand is read as it is";
  // One line for the program, naming it.
  const std::string format = "AI program %s: a record's operand is shorter than its routine reads\n";
  const auto& formats = g_service_fakes.print_formats;
  ASSERT_EQ(std::count(formats.begin(), formats.end(), format), 1);
  const auto line = static_cast<std::size_t>(
      std::find(formats.begin(), formats.end(), format) - formats.begin());
  EXPECT_EQ(g_service_fakes.prints.at(line).at(1), program.name());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A text that runs to the end of its record does not end on the 0 right
// behind the record (the first byte of a rule's head): it is refused, and
// only the text that ends inside its record is printed.
TEST_F(AiActionEndToEnd, ATextEndsInsideItsRecordNotOnTheZeroBehindIt) {
  constexpr std::uint32_t kTextAction = 24;
  constexpr std::uint32_t kDebugTextFormat = 0x4FA812;
  plant_action(kTextAction, GameFn::ai_debug_text);
  poke_text(kDebugTextFormat, "%s\n");  // so that the fake print records the text
  TacticsBuilder tactics;
  tactics.action(kTextAction, {0, 0x41414141});
  tactics.rule(0, {0});
  tactics.action(20);
  const std::uint32_t whole = tactics.action(kTextAction, {0, 0x00414141});
  const ShipAiProgram program = load(tactics, ship_);

  for (int run = 0; run < 3; ++run) game_call<GameFn::run_ship_ai>(program.address());

  ASSERT_EQ(prints_of(kDebugTextFormat), 1u);
  const auto print = std::find_if(g_service_fakes.prints.begin(), g_service_fakes.prints.end(),
                                  [](const auto& p) { return p[0] == kDebugTextFormat; });
  EXPECT_EQ(print->at(1), AiInstruction(at(program, whole)).operand() + 4);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A record's operand shorter than its routine reads, whose case table entry
// is no case: the routine reads a copy on the guest stack and must give it
// back before it leaves through the jump dispatcher, so that the code jumped
// to finds the stack as the routine was handed it (its argument above the
// return address) and the interpreter's stack comes back whole.
TEST_F(AiActionEndToEnd, AShortOperandLeavingThroughItsCaseTableLeavesTheStackAsHanded) {
  constexpr std::uint32_t kEvasionAddCase = 0x47F234 + 4 * (11 - 10);
  wr32(kEvasionAddCase, guest_address_of(kFakeAction));
  TacticsBuilder tactics;
  // Add to axis 1; the immediate lies past the record.
  const std::uint32_t evasion = tactics.action(kEvasionAction, {11, 11, 0});
  const ShipAiProgram program = load(tactics, ship_);
  clear_neighbour_calls();
  const std::uint32_t esp = g_cpu.esp;

  game_call<GameFn::run_ship_ai>(program.address());

  ASSERT_EQ(calls_of(kFakeAction).size(), 1u);
  EXPECT_EQ(calls_of(kFakeAction).at(0).arguments[0],
            AiInstruction(at(program, evasion)).operand());
  EXPECT_EQ(g_cpu.esp, esp);
  EXPECT_EQ(ship_.flight_control(0).get(), 75.0f);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
