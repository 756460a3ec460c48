// End to end: an object loaded from its description uses its kind-0 script
// through the object action; the script's first instruction takes a thing
// into the panel (opcode 0) and its second places the party at a spot of
// the scene (opcode 1), both reached through the game's opcode table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/script_interpreter.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_group_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/script_payloads.h"

namespace {

// The thing whose script is used and the thing that script takes are separate objects, so their
// flags and lists cannot be confused.
constexpr std::int32_t kUser = 0x30502;
constexpr std::int32_t kTaken = 0x30503;
constexpr std::int32_t kFirstMember = 4;
constexpr std::int32_t kSecondMember = 7;
using Words = std::vector<std::uint32_t>;

// Only the edges of the game are faked here. The action, the script interpreter and both opcode
// handlers are the bound functions, reached through guest addresses written into the game's own
// tables.
class ObjectOpEndToEnd : public ObjectOpTest {
 protected:
  void SetUp() override {
    // The base setup must run first: it installs a plain fake for locate_walk_area, which the one
    // further down replaces.
    ObjectOpTest::SetUp();
    poke_group_tables();
    // The table holds 4-byte addresses indexed by opcode, so opcode 0 is at its start and opcode 1
    // at offset 4.
    wr32(kOpcodeHandlers, guest_address_of(GameFn::script_op_update_object));
    wr32(kOpcodeHandlers + 4, guest_address_of(GameFn::script_op_object_group));
    // Entry 0 of the action table, matching the action number 0 that the test passes to
    // object_do_action.
    wr32(kActionBodies, guest_address_of(GameFn::object_action_use));
    for (const GameFn neighbour :
         {GameFn::sound_service, GameFn::set_busy_cursor, GameFn::dialogue_find_response})
      fake_neighbour(neighbour);
    // Argument 2 is the index of the point wanted, and arguments 3 and 4 are the addresses that
    // receive x and y. Index 0 gives (100, 200) and index 1 gives (101, 201), so the coordinates
    // reveal which member took which point.
    fake_neighbour(GameFn::location_find_spot, [](const RecordedCall& call) {
      wr32(call.arguments[3], 100 + call.arguments[2]);
      wr32(call.arguments[4], 200 + call.arguments[2]);
      return 0u;
    });
    // Reports area 4 for any position; the test finds that number again in both members.
    fake_neighbour(GameFn::locate_walk_area, [](const RecordedCall& call) {
      wr32(call.arguments[3], 4);
      return 1u;
    });
  }

  // The user's description: one untriggered group of the two instructions.
  static Bytes user_description() {
    // The fill with 0xFF has to come before the sets, which overwrite single fields of it. It
    // leaves the remaining fields at the value that stands for "unchanged". The order numbers 0
    // and 1 put this instruction before the placing one.
    const ScriptPayload take = ScriptPayload(0x1107)
                                   .fill(0xFF)
                                   .value(0)
                                   .order(0)
                                   .stop(0)
                                   .set(15, kTaken)
                                   .set(19, 0x0008)
                                   .set(28, 0)
                                   .text(41, "")
                                   .text(61, "");
    const ScriptPayload place = ScriptPayload(0x1108)
                                    .order(1)
                                    .set(19, -1)
                                    .set(21, kOpScene)
                                    .set(23, 1)
                                    .set(25, kAllSelector)
                                    .set(26, kSpotMode);
    DescriptionBuilder sections;
    // The two instructions sit in two lists of one group, so a single use of the object runs both.
    sections.word(0x1102).count(1).group().list({take}).list({place}).end_group();
    return description_with(header_item(kUser), sections);
  }
};

TEST_F(ObjectOpEndToEnd, AUseTakesAThingIntoThePanelAndPlacesTheParty) {
  const std::uint32_t taken = make_op_object(kTaken, kObjectPresent);
  // The record gives the thing a value to lose: it reads 9 now and must read -1 once the thing is
  // carried.
  game_call<GameFn::object_ext8_add>(taken, 9);
  const std::uint32_t first = make_op_object(kFirstMember);
  const std::uint32_t second = make_op_object(kSecondMember);
  const std::uint32_t first_sprite = give_sprite(first), second_sprite = give_sprite(second);
  // One member is already placed and the other waits, so the selection has to draw on both lists
  // and the operation has to move the second member over.
  set_list(LocationList::placed, {first});
  set_list(LocationList::waiting, {second});
  game_call<GameFn::object_ext8_add>(second, 7);
  wr8(second + kObjectScene, static_cast<std::uint8_t>(kOpScene));
  const std::uint32_t user = load_description(user_description());
  // Loading the description may call neighbours as well; clearing here leaves only the calls made
  // by the use.
  clear_neighbour_calls();

  const std::uint32_t result = game_call<GameFn::object_do_action>(user, 0u, kOpPlayer, -1, -1, -1);

  EXPECT_EQ(result, 0x8000u);
  // Opcode 0: the thing is carried and its placement record dropped.
  EXPECT_EQ(first_arguments(GameFn::panel_add_item), Words{kTaken});
  // The carried flag is added to the present flag rather than replacing it.
  EXPECT_EQ(rd32(taken + kObjectFlags), kObjectPresent | kObjectCarried);
  EXPECT_EQ(objects_in(LocationList::carried), Words{taken});
  // A carried thing belongs to no scene, which the byte shows as 0xFF.
  EXPECT_EQ(rd8(taken + kObjectScene), 0xFFu);
  EXPECT_EQ(placement_record(taken), -1);
  EXPECT_EQ(rd32(taken + kObjectChanges), 0x02u);
  // Opcode 1: the shown party at the spot's points, activated, the scene run
  // once after.
  const std::vector<NeighbourCall> positions = calls_of(GameFn::sprite_set_position);
  // Two calls, one for each member; the checks below rely on their order, the placed member before
  // the waiting one.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ((Words{positions[0].arguments[0], positions[0].arguments[1],
                   positions[0].arguments[2]}),
            (Words{first_sprite, 100, 200}));
  EXPECT_EQ((Words{positions[1].arguments[0], positions[1].arguments[1],
                   positions[1].arguments[2]}),
            (Words{second_sprite, 101, 201}));
  EXPECT_EQ(objects_in(LocationList::placed), (Words{first, second}));
  EXPECT_EQ(objects_in(LocationList::waiting), Words{});
  // The waiting member's record, 7 before the use, is dropped when it is placed.
  EXPECT_EQ(placement_record(second), -1);
  for (const std::uint32_t member : {first, second}) {
    EXPECT_EQ(rds32(member + kObjectWalkArea), 4);
    EXPECT_EQ(rd32(member + kObjectChanges), 0x02u);
  }
  // The commits show the order of the whole script: the thing of the first instruction, then the
  // members of the second.
  EXPECT_EQ(first_arguments(GameFn::object_commit_changes), (Words{taken, first, second}));
  const std::vector<NeighbourCall> scenes = calls_of(GameFn::sprite_scene_screen_run);
  // The scene runs once for the party as a whole, not once for each member.
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].arguments[1], 2u);
  EXPECT_EQ(scenes[0].arguments[2], 0u);
}

class ObjectOpBindings : public GuestMachineTest {};

// Compares the names of the unbound functions with an empty list, so a failure prints which ones
// are missing. A function left out of the array below is not checked, so a new one has to be added
// by hand.
TEST_F(ObjectOpBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::script_op_update_object, GameFn::script_op_object_group,
      GameFn::object_group_mode_lower, GameFn::object_group_mode_empty,
      GameFn::object_take_into_panel,  GameFn::object_put_down,
      GameFn::object_set_flag_20,      GameFn::object_withdraw,
      GameFn::object_op_note,          GameFn::object_stop_moving,
      GameFn::object_show,             GameFn::object_hide,
      GameFn::object_activate,         GameFn::object_inactivate,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
