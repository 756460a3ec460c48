// End to end: an object loaded from its description is used; its kind-0
// script switches a timed event on (opcode 8), sets the location's request
// (opcode 7) and asks a two-button question whose second button's list
// moves another object (opcode 11 with a nested opcode 0), every handler
// reached through the game's opcode table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/scripts/script_interpreter.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/request_op_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/script_payloads.h"

namespace {

constexpr std::int32_t kAsker = 0x30505;
constexpr std::int32_t kMoved = 0x30506;
// Used both in the script payload and for the record the test makes; the switch finds its event
// only if the two agree.
constexpr std::uint32_t kEventId = 31;

class RequestOpEndToEnd : public RequestOpTest {
 protected:
  void SetUp() override {
    RequestOpTest::SetUp();
    act_end_to_end();  // the player presses the second button
  }

  static Bytes asker_description() {
    // The three top-level commands carry orders 0, 1 and 2, matching the sequence in which they
    // are added below. Here offset 15 holds the event's id and offset 19 the on value.
    const ScriptPayload event_on = ScriptPayload(0x1116).order(0).set(15, kEventId).set(19, 1);
    // Offset 15 is the request and 33 its parameter; they turn up as 4 at +52 and 2 at +48 of the
    // location.
    const ScriptPayload request = ScriptPayload(0x1115).order(1).set(15, 4).set(33, 2);
    const ScriptPayload ask = ScriptPayload(0x1118)
                                  .order(2)
                                  .set(15, 200)
                                  .set(17, 150)
                                  .text(19, "Move the crate?")
                                  .text(119, "No")
                                  .text(135, "Yes")
                                  .set(151, 0);
    // The fill has to come first, since it would overwrite the fields set after it. Offsets 29, 31
    // and 33 carry the 150, 90 and 4 that the test later reads back as x, y and depth.
    const ScriptPayload move = ScriptPayload(0x1107)
                                   .fill(0xFF)
                                   .value(0)
                                   .order(0)
                                   .stop(0)
                                   .set(15, kMoved)
                                   .set(19, 0)
                                   .set(28, 0)
                                   .set(29, 150)
                                   .set(31, 90)
                                   .set(33, 4)
                                   .text(41, "")
                                   .text(61, "");
    // The move is placed in the block under kSecondAnswerWord, not beside the question, so it runs
    // only when the second button is chosen. The blocks are closed before the group that holds
    // them.
    DescriptionBuilder sections;
    sections.word(0x1102)
        .count(1)
        .group()
        .list({event_on})
        .item(request)
        .item(ask)
        .block(kSecondAnswerWord)
        .list({move})
        .end_blocks()
        .end_group();
    return description_with(header_item(kAsker), sections);
  }
};

TEST_F(RequestOpEndToEnd, AQuestionAnsweredWithTheSecondButtonMovesAnObject) {
  // Starts inactive with 500 as its period start, so that both the switch to active and the reset
  // to 0 are visible afterwards.
  const EventRecord event(make_event(1, kEventId, false, 500));
  const std::uint32_t moved = make_op_object(kMoved);
  const std::uint32_t asker = load_description(asker_description());
  // Drops whatever calls the loading made, so the count of message boxes below belongs to the
  // action alone.
  clear_neighbour_calls();

  // The 0 picks the kind-0 script, the one the description was built with.
  const std::uint32_t result =
      game_call<GameFn::object_do_action>(asker, 0u, kOpPlayer, -1, -1, -1);

  EXPECT_EQ(result, 0x8000u);
  EXPECT_EQ(event.active().get(), 1u);
  // The record is of kind 1, so switching it on also restarts its period.
  EXPECT_EQ(event.period_start().get(), 0u);
  EXPECT_EQ(event.changed().get(), 1u);
  EXPECT_EQ(rd32(kTestLocation + 52), 4u);
  EXPECT_EQ(rd32(kTestLocation + 48), 2u);
  EXPECT_EQ(rd32(kTestLocation + 56), 0u);
  EXPECT_EQ(calls_of(GameFn::open_message_box).size(), 1u);
  // The new place is the proof that the nested list ran, since nothing else in the script names
  // this object.
  EXPECT_EQ(rds32(moved + kObjectX), 150);
  EXPECT_EQ(rds32(moved + kObjectY), 90);
  EXPECT_EQ(rds32(moved + kObjectDepth), 4);
}

// Needs no scene or script set-up, so it derives from the plain machine fixture.
class RequestOpBindings : public GuestMachineTest {};

// The list is kept by hand: a function not entered here is not checked.
TEST_F(RequestOpBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::script_op_show_and_command,
      GameFn::events_restart_periodic,
      GameFn::script_op_set_dialogue_line,
      GameFn::script_op_message_request,
      GameFn::script_op_choice_box,
      GameFn::script_op_set_location_request,
      GameFn::script_op_event_switch,
      GameFn::script_op_play_movie,
      GameFn::script_op_note_1,
      GameFn::script_op_note_2,
      GameFn::script_op_note_3,
  };
  // Comparing names with an empty vector, not a count, makes a failure print which functions are
  // unbound.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
