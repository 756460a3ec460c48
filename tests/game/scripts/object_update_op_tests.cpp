// Script opcode 0 over one fixture world: a shown thing of the test's
// scene, the context of a script of another object, and an instruction
// whose fields all start as "unchanged"; each case changes some fields and
// checks what the object, the location and the neighbours show afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/scripts/object_op_support.h"
#include "game/scripts/object_update_op.h"
#include "game/records/script_context.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_op_test.h"

namespace {

// The thing is the target of the instruction and the owner is the object whose script runs;
// keeping them apart shows which of the two an operation reads or changes.
constexpr std::int32_t kThing = 0x30501;
constexpr std::int32_t kOwner = 0x30502;
constexpr std::uint32_t kClock = 5000;
using Words = std::vector<std::uint32_t>;

// The field cases are plain functions outside the class, so the members they use are made public
// here, the protected helpers of the base classes by using declarations.
class UpdateOp : public ObjectOpTest {
 public:
  // For the cases of the field table.
  using ObjectOpTest::first_arguments;
  using ObjectOpTest::make_op_object;
  using ObjectOpTest::objects_in;
  using ObjectOpTest::set_list;
  using WorldTest::calls_of;
  using WorldTest::fake_neighbour;
  using WorldTest::list_data;

 protected:
  // prepare() comes last so that it also clears the calls recorded while the world was set up.
  void SetUp() override {
    ObjectOpTest::SetUp();
    for (const GameFn neighbour : {GameFn::run_modal_dialog, GameFn::rt_hook_hr_flush,
                                   GameFn::sprite_get_flags, GameFn::object_do_action})
      fake_neighbour(neighbour);
    prepare();
  }

  // A fresh thing, owner, context and instruction, with nothing recorded.
  void prepare() {
    // Tests that loop over cases call prepare() again for each one, so lists and glides left by
    // the case before have to be emptied.
    for (const LocationList list : {LocationList::timed, LocationList::carried})
      set_list(list, {});
    wr32(kObjectMoves, 0);
    thing = make_op_object(kThing, kObjectPresent);
    sprite = give_sprite(thing);
    owner = make_op_object(kOwner);
    // Distinct talk values for the owner: 71, 72 and 0xFFF3, which is -13 as a signed word. They
    // let the conversation test see whose values were passed.
    wr32(owner + kObjectTalkFirst, 71);
    wr32(owner + kObjectTalkSecond, 72);
    wr16(owner + kObjectTalkThird, 0xFFF3);
    context = make_context(0, owner, -1, kOpPlayer);
    op = UpdateInstruction(make_instruction(0));
    // All bits set mean "unchanged". The three loops do the same for fields of 4, 2 and 1 bytes,
    // so an offset must stand in the loop of its own width or its neighbour is overwritten.
    for (const std::uint32_t at : {20u, 32u, 36u, 40u, 44u, 184u}) wr32(op.address() + at, ~0u);
    for (const std::uint32_t at : {26u, 28u, 180u}) wr16(op.address() + at, 0xFFFF);
    for (const std::uint32_t at : {30u, 194u, 195u}) wr8(op.address() + at, 0xFF);
    op.target().set(kThing);
    // A fixed clock makes the times computed from it exact.
    wr32(kGameClock, kClock);
    clear_neighbour_calls();
  }

 public:
  std::uint32_t run() const {
    return game_call<GameFn::script_op_update_object>(context, op.address());
  }

  std::uint32_t thing = 0, sprite = 0, owner = 0, context = 0;
  UpdateInstruction op{0};
};

// The three targets are an id without an object, -1, and another unknown id. The second case sets
// the thing as the acting object, which shows that -1 does not fall back on it.
TEST_F(UpdateOp, AnUnresolvedTargetEndsTheListAndChangesNothing) {
  poke_text(0x4FF427, "no object %d");
  const struct {
    std::int32_t target, acting;
    std::uint32_t owner;
    std::uint32_t printed;
  } cases[] = {{16, -1, owner, kOwner}, {-1, kThing, owner, kOwner}, {0x620000, -1, 0, ~0u}};
  for (const auto& c : cases) {
    wr32(context + kContextActing, static_cast<std::uint32_t>(c.acting));
    // The line prints the id of the script's own object, not that of the target; without such an
    // object it prints -1, given here as ~0u.
    wr32(context + kContextObject, c.owner);
    op.target().set(c.target);
    // The stop flag is set as well, yet the result has to be 2 and not 0x800.
    wr8(op.address() + kInstructionStop, 1);
    // With both coordinates given, a target wrongly resolved to the thing would show up in its x.
    op.x().set(1);
    op.y().set(2);
    g_service_fakes = {};
    EXPECT_EQ(run(), 2u) << c.target;
    ASSERT_FALSE(g_service_fakes.prints.empty());
    EXPECT_EQ(g_service_fakes.prints.back(), (Words{0x4FF427, c.printed}));
    EXPECT_EQ(rd32(thing + kObjectChanges), 0u);
    EXPECT_EQ(rd32(thing + kObjectX), 0u);
  }
}

// One row of the table: set changes the fixture and the instruction before the run, check looks at
// it afterwards. PrintTo makes a failure show the name instead of the raw bytes of the struct.
struct FieldCase {
  std::string name;
  std::function<void(UpdateOp&)> set, check;
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class UpdateOpFields : public UpdateOp, public ::testing::WithParamInterface<FieldCase> {};

// Checks what holds for every row: the result is 0, the thing carries the changed bit and no
// other, and it is committed exactly once. Rows therefore have to keep the fixture's thing as
// their target.
TEST_P(UpdateOpFields, ChangeTheObjectAsTheySayAndCommitIt) {
  const FieldCase& c = GetParam();
  c.set(*this);
  // Cleared after set, so calls that the preparation of a row makes do not count.
  clear_neighbour_calls();
  EXPECT_EQ(run(), 0u);
  c.check(*this);
  EXPECT_EQ(rd32(thing + kObjectChanges), kObjectChanged);
  EXPECT_EQ(first_arguments(GameFn::object_commit_changes), Words{thing});
}

// The guest address of the timed list's head; reading it gives the first node, or 0 for an empty
// list.
const std::uint32_t kTimedHead = kTestLocation + location_list(LocationList::timed);

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateOpFields,
    ::testing::Values(
      FieldCase{"placement_needs_both_coordinates_but_the_depth_is_set_anyway",
       [](UpdateOp& fx) {
         // Only x is given and y stays unchanged, so the position is left alone while the depth
         // still takes effect.
         fx.op.x().set(100);
         fx.op.depth().set(7);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rd32(fx.thing + kObjectX), 0u);
         EXPECT_TRUE(fx.calls_of(GameFn::sprite_set_position).empty());
         EXPECT_EQ(rds16(fx.thing + kObjectLayer), 7);
         ASSERT_EQ(fx.calls_of(GameFn::control_set_layer).size(), 1u);
         // The layer goes to the control with its sign turned: a depth of 7 is stored as 7 but
         // passed as -7.
         EXPECT_EQ(fx.calls_of(GameFn::control_set_layer)[0].arguments[1],
                   static_cast<std::uint32_t>(-7));
       }},
      FieldCase{"placement_of_a_shown_sprite_scales_it_to_the_walk_area",
       [](UpdateOp& fx) {
         fx.op.x().set(100);
         fx.op.y().set(200);
         fx.op.depth().set(3);
         // Reports area 4 and a scale with a bit above the low 16. Only 0x80 of 0x10080 may reach
         // sprite_set_scale.
         fx.fake_neighbour(GameFn::locate_walk_area, [](const RecordedCall& call) {
           wr32(call.arguments[3], 4);
           wr32(call.arguments[4], 0x10080);
           return 1u;
         });
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds32(fx.thing + kObjectX), 100);
         EXPECT_EQ(rds32(fx.thing + kObjectY), 200);
         EXPECT_EQ(rds32(fx.thing + kObjectDepth), 3);
         EXPECT_EQ(rds32(fx.thing + kObjectWalkArea), 4);
         const NeighbourCall area = fx.calls_of(GameFn::locate_walk_area).at(0);
         EXPECT_EQ(area.arguments[0], 2u);
         EXPECT_EQ(area.arguments[1], 100u);
         EXPECT_EQ(area.arguments[2], 200u);
         EXPECT_EQ(fx.calls_of(GameFn::sprite_set_scale).at(0).arguments[1], 0x80u) << "16 bits";
         const NeighbourCall at = fx.calls_of(GameFn::sprite_set_position).at(0);
         // The last two arguments are compared with themselves, so only the first four are really
         // checked.
         EXPECT_EQ(at.arguments, (Words{fx.sprite, 100, 200, 0, at.arguments[4], at.arguments[5]}));
       }},
      FieldCase{"placement_outside_every_area_keeps_the_scale_of_256",
       [](UpdateOp& fx) {
         // The plain fake of the base fixture stays in place here and writes no scale, so the
         // default of 256 has to come from the operation.
         fx.op.x().set(100);
         fx.op.y().set(200);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(fx.calls_of(GameFn::sprite_set_scale).at(0).arguments[1], 256u);
       }},
      FieldCase{"placement_during_a_rebuild_takes_no_walk_area",
       [](UpdateOp& fx) {
         fx.op.x().set(100);
         fx.op.y().set(200);
         // While a rebuild is pending the position is still set, but no area is looked up and the
         // object's area becomes -1.
         wr8(kTestLocation + kLocationRebuildPending, 1);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds32(fx.thing + kObjectWalkArea), -1);
         EXPECT_TRUE(fx.calls_of(GameFn::locate_walk_area).empty());
         EXPECT_EQ(fx.calls_of(GameFn::sprite_set_position).size(), 1u);
       }},
      FieldCase{"destination_of_the_travelling_object",
       [](UpdateOp& fx) {
         // The thing itself is given the travelling object's id, so that the target resolves to
         // the fixture's object and the common checks still apply.
         wr32(fx.thing + kObjectId, static_cast<std::uint32_t>(kTravellingObject));
         fx.op.target().set(kTravellingObject);
         fx.op.destination(0).set(1);
         fx.op.destination(1).set(2);
         fx.op.destination(2).set(3);
         fx.op.x().set(44);
       },
       [](UpdateOp& fx) {
         // The three parts are joined as decimal groups of three digits: 1 * 1000000 + 2 * 1000 +
         // 3 is 1002003.
         EXPECT_EQ(fx.first_arguments(GameFn::world_goto_destination), Words{1002003});
         EXPECT_EQ(kPlaceChangePending.get(), 1);
         // For a journey x is not a coordinate of the object: its 44 is stored as the travel
         // value.
         EXPECT_EQ(rd32(kTravelValue), 44u);
         EXPECT_EQ(rd32(kObjectMoves), 0u);
       }},
      FieldCase{"destination_of_another_object_is_a_glide",
       [](UpdateOp& fx) {
         for (std::uint32_t i = 0; i < 3; ++i) {
           // Starts at 10, 11 and 12 and goes to 20, 21 and 22; different numbers for each axis
           // would expose two axes being swapped.
           wr32(fx.thing + kObjectPlaceX + 4 * i, 10 + i);
           fx.op.destination(i).set(static_cast<std::int32_t>(20 + i));
         }
       },
       [](UpdateOp& fx) {
         const Words moves = fx.list_data(rd32(kObjectMoves));
         ASSERT_EQ(moves.size(), 1u);
         const ObjectMove move(moves[0]);
         EXPECT_EQ(move.object().get(), kThing);
         // The glide starts at the current clock, which is why prepare() fixes it.
         EXPECT_EQ(move.start_time().get(), kClock);
         EXPECT_EQ(move.duration().get(), 104760);
         for (std::uint32_t i = 0; i < 3; ++i) {
           EXPECT_EQ(move.start(i).get(), static_cast<std::int32_t>(10 + i));
           EXPECT_EQ(move.end(i).get(), static_cast<std::int32_t>(20 + i));
         }
         EXPECT_TRUE(fx.calls_of(GameFn::world_goto_destination).empty());
       }},
      FieldCase{"a_glide_without_memory_is_skipped",
       [](UpdateOp& fx) {
         fx.op.destination(0).set(5);
         // The allocation returns 0. No glide may be linked into the list, but the operation goes
         // on and the thing is still committed.
         fx.fake_neighbour(GameFn::mem_alloc_2, 0);
       },
       [](UpdateOp&) { EXPECT_EQ(rd32(kObjectMoves), 0u); }},
      FieldCase{"steps_take_into_the_row_and_put_down_again",
       [](UpdateOp& fx) { fx.op.steps().set(0x000C); },
       [](UpdateOp& fx) {
         EXPECT_EQ(fx.first_arguments(GameFn::panel_add_item), Words{kThing});
         EXPECT_EQ(fx.first_arguments(GameFn::panel_remove_item), Words{kThing});
         EXPECT_EQ(rd32(fx.thing + kObjectFlags), kObjectPresent);
         EXPECT_EQ(fx.objects_in(LocationList::carried), Words{});
         EXPECT_EQ(rd8(fx.thing + kObjectScene), static_cast<std::uint32_t>(kOpScene));
       }},
      FieldCase{"steps_0x0018_take_and_then_hide",
       [](UpdateOp& fx) {
         // 0x0018 is 0x0008, take, together with 0x0010, hide. Hiding must not undo the taking, so
         // the thing stays in the carried list and in the panel.
         fx.op.steps().set(0x0018);
         wr32(fx.thing + kObjectFlags, kObjectPresent | kObjectAccompanying);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(fx.first_arguments(GameFn::panel_add_item), Words{kThing});
         EXPECT_TRUE(fx.calls_of(GameFn::panel_remove_item).empty());
         // The accompanying flag set before the run is gone, while the present flag is kept.
         EXPECT_EQ(rd32(fx.thing + kObjectFlags), kObjectPresent | kObjectCarried);
         EXPECT_EQ(fx.objects_in(LocationList::carried), Words{fx.thing});
       }},
      FieldCase{"step_action_of_the_scripts_object_with_the_player",
       [](UpdateOp& fx) {
         const std::uint32_t player = fx.make_op_object(kOpPlayer);
         // The location needs a record of the player character for the action to be carried out
         // with it.
         wr32(kTestLocation + kLocationActorRecord, player);
         fx.op.steps().set(0x0001);
       },
       [](UpdateOp& fx) {
         const NeighbourCall action = fx.calls_of(GameFn::object_do_action).at(0);
         // The action is done to the script's own object, the owner, and not to the target of the
         // instruction.
         EXPECT_EQ(action.arguments, (Words{fx.owner, 5, kOpPlayer, ~0u, ~0u, ~0u}));
       }},
      FieldCase{"voice_and_bytes",
       [](UpdateOp& fx) {
         // The field names do not match the order of the object's words: voice_second goes to the
         // first talk word, voice_code to the second and voice_first to the third. Three different
         // values keep a mix-up visible.
         fx.op.voice_second().set(9);
         fx.op.voice_code().set(8);
         fx.op.voice_first().set(-7);
         fx.op.byte_49().set(4);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds32(fx.thing + kObjectTalkFirst), 9);
         EXPECT_EQ(rds32(fx.thing + kObjectTalkSecond), 8);
         EXPECT_EQ(rds16(fx.thing + kObjectTalkThird), -7);
         EXPECT_EQ(rd8(fx.thing + kObjectByte49), 4u);
         // The neighbouring byte was not given and must stay as it was.
         EXPECT_EQ(rd8(fx.thing + kObjectByte50), 0u);
       }},
      FieldCase{"period_0_of_an_object_not_timed",
       [](UpdateOp& fx) {
         // A period of 0 switches the timing off: the time becomes 0 and the period is stored as
         // -1, not as 0. The other object in the list shows that removing one that is not there
         // leaves the list whole.
         wr32(fx.thing + kObjectTime, 123);
         wr16(fx.thing + kObjectPeriod, 4);
         fx.op.period().set(0);
         fx.set_list(LocationList::timed, {fx.owner});
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rd32(fx.thing + kObjectTime), 0u);
         EXPECT_EQ(rds16(fx.thing + kObjectPeriod), -1);
         EXPECT_EQ(fx.list_data(rd32(kTimedHead)), Words{fx.owner});
       }},
      FieldCase{"period_0_takes_a_timed_object_off",
       [](UpdateOp& fx) {
         fx.op.period().set(0);
         // The thing stands behind another entry, so taking it off has to relink the list rather
         // than just move the head.
         fx.set_list(LocationList::timed, {fx.owner, fx.thing});
       },
       [](UpdateOp& fx) { EXPECT_EQ(fx.list_data(rd32(kTimedHead)), Words{fx.owner}); }},
      FieldCase{"period_of_a_present_object_in_this_scene_times_it_once",
       [](UpdateOp& fx) {
         // A period of 2 sets the time 582 past the clock, at 5582. The thing is put at the front
         // of the list, before the owner already there.
         fx.op.period().set(2);
         fx.set_list(LocationList::timed, {fx.owner});
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds16(fx.thing + kObjectPeriod), 2);
         EXPECT_EQ(rd32(fx.thing + kObjectTime), kClock + 582);
         EXPECT_EQ(fx.list_data(rd32(kTimedHead)), (Words{fx.thing, fx.owner}));
       }},
      FieldCase{"period_of_an_object_of_another_scene_is_not_listed",
       [](UpdateOp& fx) {
         fx.op.period().set(2);
         // The time is still computed for an object of another scene; only the entry in the timed
         // list is left out.
         wr8(fx.thing + kObjectScene, 7);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rd32(fx.thing + kObjectTime), kClock + 582);
         EXPECT_EQ(rd32(kTimedHead), 0u);
       }},
      FieldCase{"sequence_29500_hides_without_waiting",
       [](UpdateOp& fx) { fx.op.sequence().set(29500); },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds16(fx.thing + kObjectSequence), -500);
         EXPECT_EQ(fx.first_arguments(GameFn::sprite_hide), Words{fx.sprite});
         EXPECT_TRUE(fx.calls_of(GameFn::run_modal_dialog).empty());
       }},
      FieldCase{"sequence_31003_sets_only_the_second_word",
       [](UpdateOp& fx) { fx.op.sequence().set(31003); },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds16(fx.thing + kObjectSpriteNumber), 3);
         EXPECT_EQ(rds16(fx.thing + kObjectSequence), 0);
         EXPECT_TRUE(fx.calls_of(GameFn::sprite_set_sequence).empty());
       }},
      FieldCase{"sequence_12_shows_and_keeps_the_box",
       [](UpdateOp& fx) {
         fx.op.sequence().set(12);
         wr16(fx.thing + kObjectWidth, 30);
         wr16(fx.thing + kObjectHeight, 40);
         // Showing the sprite overwrites the size of the object here, so the 30 by 40 expected
         // afterwards proves that the operation saves the box and puts it back.
         fx.fake_neighbour(GameFn::sprite_show, [&fx](const RecordedCall&) {
           wr16(fx.thing + kObjectWidth, 1);
           wr16(fx.thing + kObjectHeight, 1);
           return 0u;
         });
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(fx.first_arguments(GameFn::sprite_show), Words{fx.sprite});
         EXPECT_EQ(fx.calls_of(GameFn::sprite_set_sequence).at(0).arguments[1], 12u);
         EXPECT_EQ(rd16(fx.thing + kObjectWidth), 30u);
         EXPECT_EQ(rd16(fx.thing + kObjectHeight), 40u);
         EXPECT_TRUE(fx.calls_of(GameFn::run_modal_dialog).empty());
       }},
      FieldCase{"sequence_of_an_object_not_shown_only_prints",
       [](UpdateOp& fx) {
         fx.op.sequence().set(12);
         // With state 0 the thing has a sprite but is not shown: the new sequence is remembered in
         // the object while the sprite is left alone.
         wr32(fx.thing + kObjectSpriteState, 0);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(rds16(fx.thing + kObjectSequence), 12);
         EXPECT_TRUE(fx.calls_of(GameFn::sprite_set_sequence).empty());
         EXPECT_TRUE(fx.calls_of(GameFn::sprite_show).empty());
       }},
      FieldCase{"sequence_of_the_travelling_object_without_sprite",
       [](UpdateOp& fx) {
         wr32(fx.thing + kObjectId, static_cast<std::uint32_t>(kTravellingObject));
         // Without a sprite there is nothing to set the sequence on; for the travelling object the
         // animation of mode 0 is started instead.
         wr32(fx.thing + kObjectSprite, 0);
         fx.op.target().set(kTravellingObject);
         fx.op.sequence().set(4);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(fx.calls_of(GameFn::mode0_sprite_animation_start).size(), 1u);
       }},
      FieldCase{"name_and_state",
       [](UpdateOp& fx) {
         // The name is written straight into the instruction's text field and has to arrive in the
         // object as the same text.
         write_guest_text(fx.op.name(), "LAMP");
         fx.op.state().set(2);
       },
       [](UpdateOp& fx) {
         EXPECT_EQ(read_guest_text(fx.thing + kObjectName), "LAMP");
         EXPECT_EQ(rds8(fx.thing + kObjectState), 2);
       }},
      FieldCase{"conversation_at_the_end_with_the_acting_object",
       [](UpdateOp& fx) { fx.op.start_dialogue().set(1); },
       [](UpdateOp& fx) {
         const NeighbourCall talk = fx.calls_of(GameFn::object_start_dialogue).at(0);
         // The first argument is an id, the second the address of an object, so the two are
         // compared in different forms.
         EXPECT_EQ(talk.arguments[0], static_cast<std::uint32_t>(kOpPlayer));
         EXPECT_EQ(talk.arguments[1], fx.thing);
       }}),
    [](const ::testing::TestParamInfo<FieldCase>& param) { return param.param.name; });

// One pass is a run_modal_dialog call followed by a flush. The first case ends after 3 passes
// through the finished flag, the second after 2 because the sequence changes, and the third after
// its first pass. A value of 99 keeps that condition from being met before the other one ends the
// wait.
TEST_F(UpdateOp, AWaitedSequenceRunsTheScreenUntilTheScriptEndsOrTheSequenceChanges) {
  const struct {
    std::uint32_t flag_after;  // passes until the finished flag
    std::uint32_t changed_after;  // passes until the sequence changes
    std::size_t passes;
  } cases[] = {{3, 99, 3}, {99, 2, 2}, {1, 99, 1}};
  for (const auto& c : cases) {
    // Makes a new sprite for each case, so the fakes below have to be installed again to count and
    // change the right one.
    prepare();
    // 30005 stands for sequence 5 with waiting: the object must store 30005 - 30000.
    op.sequence().set(30005);
    std::uint32_t passes = 0;
    fake_neighbour(GameFn::run_modal_dialog, [&passes](const RecordedCall&) {
      ++passes;
      return 0u;
    });
    // The flag 0x04 reports the end once enough passes are counted; until then 0x01 keeps the wait
    // going.
    fake_neighbour(GameFn::sprite_get_flags,
                   [&](const RecordedCall&) { return passes >= c.flag_after ? 0x04u : 0x01u; });
    // The faked sprite_set_sequence does not touch the sprite, so the sprite is made to show 5 by
    // hand. Otherwise the wait would see a different sequence at once.
    Sprite(sprite).sequence().set(5);
    fake_neighbour(GameFn::sprite_set_sequence, [](const RecordedCall&) { return 0u; });
    fake_neighbour(GameFn::rt_hook_hr_flush, [&](const RecordedCall&) {
      // Changing the sequence in the flush puts the change at the end of a pass, so with
      // changed_after 2 exactly two passes are recorded.
      if (passes >= c.changed_after) Sprite(sprite).sequence().set(6);
      return 0u;
    });
    run();
    EXPECT_EQ(rds16(thing + kObjectSequence), 5);
    EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), c.passes);
    EXPECT_EQ(calls_of(GameFn::rt_hook_hr_flush).size(), c.passes);
    const NeighbourCall pass = calls_of(GameFn::run_modal_dialog).at(0);
    EXPECT_EQ(pass.arguments[0], 0x58AA44u);
    EXPECT_EQ(pass.arguments[1], 9u);
  }
}

// A leading 1 makes the text a conversation. With an @ after it the acting object speaks with the
// owner's values, 72 and -13 (~12u); without it the thing speaks with the instruction's 8 and -7
// (~6u). The last case repeats the third without the present flag, and nothing is said.
TEST_F(UpdateOp, TextsSpeakAsConversationsOrBecomeTheDescription) {
  const struct {
    std::string text;
    std::int32_t acting;
    std::uint32_t flags;
    Words conversation;  // empty: none
  } cases[] = {
      // The player character speaks for an acting object that is none. The
    // seventh word, the third voice value, lies beyond the recorded six.
      {"1@HELLO", 20, kObjectPresent, {3, 0, kOpPlayer, 0, 72, ~12u}},
      {"1@HELLO", 5, kObjectPresent, {3, 0, 5, 0, 72, ~12u}},
      {"1HELLO", 5, kObjectPresent, {3, 0, kThing, 0, 8, ~6u}},
      {"1HELLO", 5, 0, {}},
  };
  for (const auto& c : cases) {
    prepare();
    // Acting object 20 is replaced by the player, 2, while 5 speaks for itself.
    wr32(context + kContextActing, static_cast<std::uint32_t>(c.acting));
    wr32(thing + kObjectFlags, c.flags);
    write_guest_text(op.text(), c.text);
    op.voice_code().set(8);
    op.voice_first().set(-7);
    op.voice_second().set(9);
    clear_neighbour_calls();
    run();
    const std::vector<NeighbourCall> talks = calls_of(GameFn::dialogue_run);
    if (c.conversation.empty()) {
      EXPECT_TRUE(talks.empty());
      continue;
    }
    ASSERT_EQ(talks.size(), 1u) << c.text;
    Words expected = c.conversation;
    // These two words are addresses known only after prepare(), so the table holds 0 for them. The
    // text is passed from behind its leading 1, with an @ still in front.
    expected[1] = owner;
    expected[3] = op.text() + 1;
    EXPECT_EQ(talks[0].arguments, expected) << c.text << " " << c.acting;
    // A spoken text must not also be stored as the object's description.
    EXPECT_EQ(rd8(thing + kObjectConversation), 0u);
  }
}

// The second text is 80 + 5 + 13 + 1 = 99 characters long, as many as the last case keeps of its
// 150. The third has 100, so its final character lies beyond that length, and nothing of it is
// kept.
TEST_F(UpdateOp, APlainTextIsCutBeforeItsTwoLastMarksWithinTheField) {
  const std::string long_start(80, 'a');
  const struct {
    std::string text, kept;
  } cases[] = {
      {"short", "short"},
      // The two last marks, the character before the first of them and the
      // spaces before that go.
      {long_start + "b -y-" + std::string(13, 'z') + "-", long_start},
      {std::string(98, 'b') + "-q", ""},
      {std::string(150, 'c'), std::string(99, 'c')},
  };
  for (const auto& c : cases) {
    prepare();
    // The text is first written to a block that holds 150 characters with their end, then copied
    // with a bound. Written directly, the long texts would run over the fields behind the text.
    const std::uint32_t source = fixture_block(160);
    write_guest_text(source, c.text);
    copy_guest_text_bounded(op.text(), source, UpdateInstruction::kTextBytes);
    op.voice_second().set(9);
    run();
    EXPECT_EQ(read_guest_text(thing + kObjectConversation), c.kept) << c.text;
    // The voice values are stored along with a plain description too, not only with a
    // conversation.
    EXPECT_EQ(rds32(thing + kObjectTalkFirst), 9);
  }
}

// Of three entries in list 2, only the first has both the key 4 and a trigger. The second has
// another key, the bare one has the key but no trigger, and the entry with the right key in list 1
// belongs to a list that was not named.
TEST_F(UpdateOp, TheTriggerResetCountsEntriesOfOneListWithTheKeyAndSkipsThoseWithoutTrigger) {
  const std::uint32_t keyed = make_trigger(), other_key = make_trigger();
  const std::uint32_t first = make_entry(keyed, {}), second = make_entry(other_key, {});
  // With trigger address 0 this entry matches by key alone; a reset that did not skip it would
  // write near guest address 0.
  const std::uint32_t bare = make_entry(0, {});
  wr32(first + 12, 4);
  wr32(bare + 12, 4);
  const std::uint32_t in_other_list = make_trigger();
  const std::uint32_t other_entry = make_entry(in_other_list, {});
  wr32(other_entry + 12, 4);
  wr32(thing + kObjectScripts + 4 * 2, make_list({first, second, bare}));
  wr32(thing + kObjectScripts + 4 * 1, make_list({other_entry}));
  // Takes this field off the "unchanged" value that prepare() gave it.
  wr16(op.address() + 180, 0);
  op.reset_list().set(2);
  op.reset_key().set(4);
  op.reset_count().set(3);
  run();
  EXPECT_EQ(rds16(keyed + kTriggerUses), 3);
  EXPECT_EQ(rds8(keyed + kTriggerCounterMode), 2);
  // Both keep their starting values, 0 uses and a counter mode of -1, so neither word of a foreign
  // trigger was written.
  for (const std::uint32_t untouched : {other_key, in_other_list}) {
    EXPECT_EQ(rds16(untouched + kTriggerUses), 0);
    EXPECT_EQ(rds8(untouched + kTriggerCounterMode), -1);
  }
  // A list number outside the object's lists resets nothing.
  op.reset_list().set(9);
  // The count differs from the 3 already stored, so a reset that still happened would be noticed.
  op.reset_count().set(1);
  run();
  EXPECT_EQ(rds16(keyed + kTriggerUses), 3);
}

// All other fields are unchanged, so the result 0x800 comes from the flag alone, and the single
// printed line has no argument besides its text.
TEST_F(UpdateOp, TheStopFlagStopsWithItsLine) {
  wr8(op.address() + kInstructionStop, 1);
  g_service_fakes = {};
  EXPECT_EQ(run(), 0x800u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<Words>{{0x4FF48A}}));
}

}  // namespace
