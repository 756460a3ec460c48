// A tactics program stored in the game's archive, loaded by name through the
// real resource layer for a ship of a small scene, and run through the
// guest-to-host map with faked conditions and actions planted in the two
// handler tables.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/tactics_builder.h"

namespace {

// Real functions are named here only for their addresses: what they answer is decided by the fakes
// in `SetUp`, and the constants are named for that role.
constexpr GameFn kHolds = GameFn::ai_test_ship_flag;
constexpr GameFn kHoldsFromSecondTime = GameFn::ai_chance;
constexpr GameFn kFirstAction = GameFn::ai_adjust_ship_value;
constexpr GameFn kSecondAction = GameFn::ai_debug_text;

class AiEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_inflate_tables();
    const ShipList list(mem_alloc(ShipList::kBytes));
    ship_ = ShipRecord(mem_alloc(ShipRecord::kBytes));
    ship_.kind().set(5);
    ship_.scene_index().set(0);
    list.ship(0).set(ship_.address());
    list.count().set(1);
    kShipListPointer.set(list.address());

    handlers_.fake(kHolds, 1, [](const RecordedCall&) { return 1u; });
    // Answers 0 once and 1 from then on. The count is a member, so it starts at 0 again in each
    // test's own fixture.
    handlers_.fake(kHoldsFromSecondTime, 1,
                   [this](const RecordedCall&) { return chance_calls_++ == 0 ? 0u : 1u; });
    handlers_.fake(kFirstAction, 1);
    handlers_.fake(kSecondAction, 1);
    // Faked so that their real code does not run; the tests pick the handlers' calls out of the
    // record, so calls to these do not disturb a comparison.
    for (const GameFn slots :
         {GameFn::display_slot_add, GameFn::display_slot_remove, GameFn::display_slots_clear})
      handlers_.fake(slots, 1);
    // An opcode is the index of a four-byte handler address, and conditions and actions have
    // separate tables: action 12 is found 48 bytes into its own table.
    wr32(kAiConditionTable + 4 * 0, guest_address_of(kHolds));
    wr32(kAiConditionTable + 4 * 1, guest_address_of(kHoldsFromSecondTime));
    wr32(kAiActionTable + 4 * 12, guest_address_of(kFirstAction));
    wr32(kAiActionTable + 4 * 13, guest_address_of(kSecondAction));
  }

  ShipRecord ship_{0};
  GameCallRecorder handlers_;
  int chance_calls_ = 0;
};

TEST_F(AiEndToEnd, AProgramFromTheArchiveRunsItsRulesCallsAndReturnsInOrder) {
  TacticsBuilder tactics;
  // Five runs lead through this program: two install the rules, one reaches MAIN, one passes over
  // the rules and takes the call, and one runs the called action.
  const auto always = tactics.rule(0, {0});
  const auto first_action = tactics.action(12);
  const auto later = tactics.rule(1, {0});
  const auto call = tactics.call(0);
  const auto main_label = tactics.label("MAIN", 0);
  const auto called = tactics.action(13);
  tactics.label("CALLED", called);
  // The call is written before its goal has a place, so its second operand word is filled in
  // afterwards with the record offset of the called action.
  tactics.set_operand_word(call, 1, called);
  // The stored name is upper case and the one asked for below is lower case, so the lookup must
  // ignore case.
  install_archive({{"FIGHTER.TAC", tactics.bytes(), 8}});

  game_call_address(guest_address_of(GameFn::ai_load_ship_program), ship_.address(),
                    guest_text("fighter.tac"));
  const ShipAiProgram program(ship_.ai_program().get());
  ASSERT_NE(program.address(), 0u);
  EXPECT_EQ(ship_.ai_on().get(), 1);
  // Each run of this ship takes one step, or one pass over its rules.
  for (int run = 0; run < 5; ++run)
    game_call_address(guest_address_of(GameFn::run_ship_ai), program.address());

  // The builder hands out offsets into the program; they become guest addresses only once the
  // loader has placed its data.
  const auto operand = [&](std::uint32_t record) {
    return AiInstruction(program.data().get() + record).operand();
  };
  const std::vector<RecordedCall> expected = {
      {kHolds, {operand(always)}},                 // installed and fired
      {kFirstAction, {operand(first_action)}},
      {kHoldsFromSecondTime, {operand(later)}},    // installed, does not hold
      {kHoldsFromSecondTime, {operand(later)}},    // the pass after MAIN: it calls
      {kHolds, {operand(always)}},
      {kFirstAction, {operand(first_action)}},
      {kSecondAction, {operand(called)}},          // the called sequence
  };
  EXPECT_EQ(handlers_.calls_among({kHolds, kHoldsFromSecondTime, kFirstAction, kSecondAction}),
            expected);
  // A sixth run leaves the called sequence and returns to rule mode at MAIN. It comes after the
  // comparison above, so calls it may make do not count.
  game_call_address(guest_address_of(GameFn::run_ship_ai), program.address());
  EXPECT_EQ(program.cursor().get(), program.data().get() + main_label);
  EXPECT_EQ(program.mode().get(), kAiRuleMode);
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  game_call<GameFn::ai_reset_all_programs>();
  EXPECT_EQ(ship_.ai_program().get(), 0u);
}

TEST_F(AiEndToEnd, TheRealConditionsFireATimerAtItsDeadlineAndAPositionRuleOnItsSide) {
  constexpr std::uint32_t kTimer = 2, kPosition = 3;
  // Opcodes 2 and 3 get the real handlers, while the actions stay faked and so show which rule
  // fired.
  wr32(kAiConditionTable + 4 * kTimer, guest_address_of(GameFn::ai_timer_elapsed));
  wr32(kAiConditionTable + 4 * kPosition, guest_address_of(GameFn::ai_compare_position));
  TacticsBuilder tactics;
  tactics.rule(kTimer, {1455, 0});
  tactics.action(12);
  // x greater than the immediate 0.
  tactics.rule(kPosition, {1, 0, std::bit_cast<std::uint32_t>(0.0f), 1});
  tactics.action(13);
  tactics.label("WAIT", 0);
  install_archive({{"PATROL.TAC", tactics.bytes(), 8}});
  game_call_address(guest_address_of(GameFn::ai_load_ship_program), ship_.address(),
                    guest_text("patrol.tac"));
  const ShipAiProgram program(ship_.ai_program().get());
  ASSERT_NE(program.address(), 0u);

  // A timer that fired is armed on the following run, counted from that run's clock: 2456 + 1455 =
  // 3911, then 3912 + 1455 = 5367. The deadline itself already fires, and x = 0 is not greater
  // than 0.
  struct Run {
    std::uint32_t clock;
    float x;
    std::vector<GameFn> actions;
  };
  // The first three runs install the timer (armed at 2455), install the
  // position rule and end the sequence; every later run is a pass over the
  // rules, the newer first.
  const Run runs[] = {
      {1000, -1.0f, {}},
      {1000, -1.0f, {}},
      {1000, -1.0f, {}},
      {2454, -1.0f, {}},
      {2455, -1.0f, {kFirstAction}},
      {2456, 1.0f, {kSecondAction}},  // armed again at 3911
      {3910, 1.0f, {kSecondAction}},
      {3911, 0.0f, {kFirstAction}},
      {3912, -0.5f, {}},  // armed again at 5367
      {5367, 2.0f, {kSecondAction, kFirstAction}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(::testing::Message() << run.clock << " " << run.x);
    wr32(kGameClock, run.clock);
    ship_.position().x().set(run.x);
    // Leaves only this run's actions to compare, in the order in which they ran, so the last row
    // also shows that the newer rule goes first.
    handlers_.clear();
    game_call_address(guest_address_of(GameFn::run_ship_ai), program.address());
    std::vector<GameFn> fired;
    for (const RecordedCall& call : handlers_.calls_among({kFirstAction, kSecondAction}))
      fired.push_back(call.function);
    EXPECT_EQ(fired, run.actions);
  }
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
