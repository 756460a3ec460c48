// Script opcodes 2 and 4 over fixture objects: the action handed to the
// object world, and the walk areas and path of the script's object; then
// the handlers of opcodes 2 to 4 reached through the game's opcode table.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/action_and_path_ops.h"
#include "game/scripts/location_state_op.h"
#include "game/scripts/script_interpreter.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_op_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

using Words = std::vector<std::uint32_t>;

constexpr std::int32_t kActedOn = 0x30D01;
constexpr std::uint32_t kAreaFlags = 0x00A7E000;

// Cuts a recorded call down to the arguments a test compares. The call must hold at least count of
// them, as the end iterator is not checked.
Words leading(const NeighbourCall& call, std::size_t count) {
  return Words(call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count));
}

// Puts fakes around the two opcode handlers. The area fake returns a real guest address, so a
// handler's write lands in a byte the test can read back, while the action and path fakes only
// record their arguments.
class ActionAndPathOps : public ObjectOpTest {
 protected:
  void SetUp() override {
    ObjectOpTest::SetUp();
    for (const GameFn neighbour : {GameFn::object_do_action, GameFn::sprite_follow_path})
      fake_neighbour(neighbour);
    // Each area's enabled byte at kAreaFlags + its number.
    fake_neighbour(GameFn::area_flag_pointer,
                   [](const RecordedCall& call) { return kAreaFlags + call.arguments[0]; });
    // Calls and prints left from the set-up are dropped here, so the counts in the tests start at
    // zero.
    clear_neighbour_calls();
    g_service_fakes = {};
  }

  // Builds an instruction with object, actor, tool and position at -1; a test then sets the fields
  // it is about. The kind is left to the caller.
  ActionInstruction action_instruction() {
    const ActionInstruction op(make_instruction(2));
    op.object().set(-1);
    op.actor().set(-1);
    op.tool().set(-1);
    op.x().set(-1);
    op.y().set(-1);
    return op;
  }

  AreasAndPathInstruction path_instruction(const std::vector<std::int32_t>& xs) {
    const AreasAndPathInstruction op(make_instruction(4));
    for (std::uint32_t slot = 0; slot < AreasAndPathInstruction::kAreaSlots; ++slot) {
      op.enabled_area(slot).set(-1);
      op.disabled_area(slot).set(-1);
    }
    // All 16 points are written although a path takes at most six, so a count that ran on would
    // find real points behind the sixth. The first -1 in x ends the path; y is 100 + i and plays
    // no part in that.
    for (std::uint32_t i = 0; i < 16; ++i) {
      const std::int32_t x = i < xs.size() ? xs[i] : -1;
      op.waypoint_x(i).set(x);
      wr32(op.waypoints() + AreasAndPathInstruction::kWaypointBytes * i + 4, 100 + i);
    }
    return op;
  }
};

TEST_F(ActionAndPathOps, TheActionGoesToTheObjectWorldWithTheActorTheInstructionNames) {
  const std::uint32_t acted_on = make_op_object(kActedOn);
  struct Row {
    std::int32_t object, actor, context_actor;
    std::uint32_t expected_object;
    std::int32_t expected_actor;
  };
  // Actor 16 becomes the player even though the context names 5. Actor 32 takes the context's
  // actor, be it -1 or 9, and any other number, here 7, goes through unchanged. An object of -1
  // reaches the world as address 0.
  for (const Row row : {Row{-1, 16, 5, 0, kOpPlayer}, Row{kActedOn, 32, -1, acted_on, -1},
                        Row{kActedOn, 32, 9, acted_on, 9}, Row{kActedOn, 7, 5, acted_on, 7}}) {
    SCOPED_TRACE(row.actor);
    const ActionInstruction op = action_instruction();
    op.object().set(row.object);
    op.actor().set(row.actor);
    op.tool().set(0x30D02);
    op.x().set(-3);
    op.y().set(44);
    op.kind().set(5);
    const std::uint32_t context = make_context(0, 0, -1, row.context_actor);
    clear_neighbour_calls();
    g_service_fakes = {};
    EXPECT_EQ(game_call<GameFn::script_op_object_action>(context, op.address()), 0u);
    const std::vector<NeighbourCall> actions = calls_of(GameFn::object_do_action);
    ASSERT_EQ(actions.size(), 1u);
    // The object arrives as an address but the tool as its plain number, and the x of -3 as the
    // word 0xFFFFFFFD.
    EXPECT_EQ(leading(actions[0], 6),
              (Words{row.expected_object, 5, static_cast<std::uint32_t>(row.expected_actor),
                     0x30D02, 0xFFFFFFFD, 44}));
    ASSERT_EQ(g_service_fakes.prints.size(), 2u);
    // The second print has to carry the actor already worked out: for actor 32 with context 9 it
    // shows 9.
    EXPECT_EQ(g_service_fakes.prints[1].at(1), static_cast<std::uint32_t>(row.expected_actor));
  }
}

TEST_F(ActionAndPathOps, AreasChangeSlotBySlotSoTheLastOfOneAreaWins) {
  struct Row {
    std::vector<std::int8_t> enabled, disabled;
    std::map<std::uint32_t, std::uint8_t> flags;
  };
  // In the first row slot 0 enables area 3 and slot 1 disables it, so it ends at 0; the second row
  // has the slots the other way round and ends at 1. Enabling everything first and disabling
  // afterwards would give 0 in both.
  const std::vector<Row> rows = {
      {{3, -1, -1, -1}, {-1, 3, -1, -1}, {{3, 0}}},
      {{-1, 3, -1, -1}, {3, -1, -1, -1}, {{3, 1}}},
      {{1, 2, -1, 4}, {-1, -1, 5, -1}, {{1, 1}, {2, 1}, {4, 1}, {5, 0}}},
  };
  for (const Row& row : rows) {
    const AreasAndPathInstruction op = path_instruction({});
    for (std::uint32_t slot = 0; slot < AreasAndPathInstruction::kAreaSlots; ++slot) {
      op.enabled_area(slot).set(row.enabled[slot]);
      op.disabled_area(slot).set(row.disabled[slot]);
    }
    // 7 is neither on nor off, so an area that should have been left alone is told apart from one
    // that was written.
    for (std::uint32_t area = 0; area < 8; ++area) wr8(kAreaFlags + area, 7);
    EXPECT_EQ(game_call<GameFn::script_op_areas_and_path>(make_context(0, 0, -1, -1), op.address()),
              0u);
    for (std::uint32_t area = 0; area < 8; ++area) {
      const auto flag = row.flags.find(area);
      EXPECT_EQ(rd8(kAreaFlags + area), flag == row.flags.end() ? 7u : flag->second) << area;
    }
  }
  EXPECT_TRUE(calls_of(GameFn::sprite_follow_path).empty());
}

TEST_F(ActionAndPathOps, ThePathCountsTheLeadingPointsUpToSix) {
  const std::uint32_t walker = make_op_object(0x30D03);
  const std::uint32_t sprite = give_sprite(walker);
  const std::uint32_t context = make_context(0, walker, -1, -1);
  struct Row {
    std::vector<std::int32_t> xs;
    std::uint32_t count;
  };
  // Nine points are cut to six, and two points end at the -1 behind them. An x of 0 still counts
  // as a point, and a path without points makes no call at all.
  for (const Row& row : {Row{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 6}, Row{{10, 20}, 2},
                         Row{{0, 1, 2, 3, 4, 5}, 6}, Row{{}, 0}}) {
    const AreasAndPathInstruction op = path_instruction(row.xs);
    clear_neighbour_calls();
    game_call<GameFn::script_op_areas_and_path>(context, op.address());
    const std::vector<NeighbourCall> paths = calls_of(GameFn::sprite_follow_path);
    if (row.count == 0) {
      EXPECT_TRUE(paths.empty());
      continue;
    }
    ASSERT_EQ(paths.size(), 1u);
    // The path is handed over as the address of the points inside the instruction itself.
    EXPECT_EQ(leading(paths[0], 4), (Words{sprite, row.count, op.waypoints(), 0}));
  }
}

TEST_F(ActionAndPathOps, AnObjectNotShownGetsNoPathButTheAreasStillChange) {
  const std::uint32_t hidden = make_op_object(0x30D04);
  give_sprite(hidden, 0);
  const std::uint32_t spriteless = make_op_object(0x30D05);
  // Three ways to have nothing to move: a sprite that is not shown, an object without a sprite,
  // and no object.
  for (const std::uint32_t object : {hidden, spriteless, 0u}) {
    const AreasAndPathInstruction op = path_instruction({10, 20, 30});
    op.enabled_area(0).set(2);
    // Turned off again for each object, or the first pass would satisfy the check for the other
    // two.
    wr8(kAreaFlags + 2, 0);
    game_call<GameFn::script_op_areas_and_path>(make_context(0, object, -1, -1), op.address());
    EXPECT_EQ(rd8(kAreaFlags + 2), 1u);
  }
  EXPECT_TRUE(calls_of(GameFn::sprite_follow_path).empty());
}

TEST_F(ActionAndPathOps, TheHandlersAreBoundAndReachedThroughTheOpcodeTable) {
  const GameFn handlers[] = {GameFn::script_op_object_action, GameFn::script_op_location_state,
                             GameFn::script_op_areas_and_path};
  EXPECT_EQ(unbound_game_functions(handlers), std::vector<std::string>{});
  // The table has one 4-byte entry for each opcode, so the order of handlers has to be that of
  // opcodes 2, 3 and 4.
  for (std::uint32_t opcode = 2; opcode <= 4; ++opcode)
    wr32(kOpcodeHandlers + 4 * opcode, guest_address_of(handlers[opcode - 2]));
  fake_neighbour(GameFn::sound_service);
  fake_neighbour(GameFn::location_panel_set_state);

  const ActionInstruction act = action_instruction();
  act.kind().set(2);
  const AreasAndPathInstruction areas = path_instruction({});
  areas.enabled_area(0).set(4);
  const LocationStateInstruction state(make_instruction(3));
  // This fill has to come before the mode and the stop byte are set, so that it cannot overwrite
  // them.
  for (std::uint32_t at = 20; at < 72; ++at) wr8(state.address() + at, 0xFF);
  state.mode().set(6);
  wr8(state.address() + kInstructionStop, 1);
  // A second object action behind the stop: if the list ran on, object_do_action would be recorded
  // twice.
  const ActionInstruction after = action_instruction();
  wr8(kAreaFlags + 4, 0);

  const std::uint32_t list = make_list({act.address(), areas.address(), state.address(),
                                        after.address()});
  EXPECT_EQ(game_call<GameFn::script_run>(make_context(0, 0, -1, -1), list), 0x800u);
  EXPECT_EQ(calls_of(GameFn::object_do_action).size(), 1u) << "the stop ends the list";
  EXPECT_EQ(rd8(kAreaFlags + 4), 1u);
  EXPECT_EQ(rd32(kTestLocation + kLocationScene), 6u);
}

}  // namespace
