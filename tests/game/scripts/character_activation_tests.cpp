// Characters entering and leaving play: the placed and waiting lists, the
// placement record, the sprite's getting up, the player character's choice
// moving on, and the commit for the saved game; other objects are left
// alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/object_op_support.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_op_test.h"

namespace {

// Puts characters on the placed or waiting list, calls object_activate or object_inactivate, and
// checks the lists, the placement record and the change flag in guest memory along with the
// neighbour calls made. Activation moves a character to the placed list and drops its record;
// inactivation moves it to the waiting list and writes a record with its scene. Both end in a
// commit of the changed object, and an object that is no character gets none of this.
constexpr std::int32_t kCrewMember = 6;
using Objects = std::vector<std::uint32_t>;

using CharacterActivation = ObjectOpTest;

TEST_F(CharacterActivation, ObjectsThatAreNoCharactersAreLeftAlone) {
  for (const std::int32_t id : {16, 0x30501}) {
    const std::uint32_t object = make_op_object(id);
    give_sprite(object);
    set_list(LocationList::placed, {object});
    set_list(LocationList::waiting, {});
    // The record of 9 is there to be kept: activation would drop it and inactivation would replace
    // it.
    game_call<GameFn::object_ext8_add>(object, 9);
    // Making the object and its record may itself call neighbours, so the recording starts after
    // that.
    clear_neighbour_calls();
    game_call<GameFn::object_activate>(object, 1u);
    game_call<GameFn::object_inactivate>(object);
    EXPECT_TRUE(neighbour_calls().empty()) << id;
    EXPECT_EQ(objects_in(LocationList::placed), Objects{object});
    EXPECT_EQ(objects_in(LocationList::waiting), Objects{});
    EXPECT_EQ(placement_record(object), 9);
    EXPECT_EQ(rd32(object + kObjectChanges), 0u);
  }
}

TEST_F(CharacterActivation, ActivatingAPlacedCharacterDropsItsRecordAndCommits) {
  const std::uint32_t character = make_op_object(kCrewMember);
  set_list(LocationList::placed, {character});
  game_call<GameFn::object_ext8_add>(character, 9);
  game_call<GameFn::object_activate>(character, 0u);
  // The character was on the placed list already and must not be entered a second time.
  EXPECT_EQ(objects_in(LocationList::placed), Objects{character});
  EXPECT_EQ(objects_in(LocationList::waiting), Objects{});
  EXPECT_EQ(placement_record(character), -1);
  EXPECT_EQ(rd32(character + kObjectChanges), kObjectChanged);
  EXPECT_EQ(first_arguments(GameFn::object_ext4_get), Objects{character});
  EXPECT_EQ(first_arguments(GameFn::object_commit_changes), Objects{character});
  // The second argument of 0 asks for no animation, so no sequence may be started.
  EXPECT_TRUE(calls_of(GameFn::sprite_set_sequence).empty());
}

TEST_F(CharacterActivation, AnimatedActivationGetsTheSpriteUpFromWhereItLies) {
  // Sequences 70 and 66 get up with 58, while 65 and -1 get up with 57, so the choice changes
  // between 65 and 66. The row with 66 has no companion, which shows that activation works without
  // one.
  const struct {
    std::int32_t sequence, started;
    bool companion;
  } cases[] = {{70, 58, true}, {66, 58, false}, {65, 57, true}, {-1, 57, true}};
  for (const auto& c : cases) {
    const std::uint32_t character = make_op_object(kCrewMember);
    const std::uint32_t sprite = give_sprite(character, 1, c.sequence);
    const std::uint32_t companion = c.companion ? give_counter(character, 0, 1) : 0;
    // Set to 1 beforehand, so that the 0 checked below has to come from the activation.
    if (companion != 0) wr8(companion + kCompanionThresholdDone, 1);
    // Each case makes a new character, so both lists are set afresh to drop the one before it.
    set_list(LocationList::waiting, {character});
    set_list(LocationList::placed, {});
    clear_neighbour_calls();
    game_call<GameFn::object_activate>(character, 1u);
    const std::vector<NeighbourCall> starts = calls_of(GameFn::sprite_set_sequence);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arguments[0], sprite);
    EXPECT_EQ(starts[0].arguments[1], static_cast<std::uint32_t>(c.started)) << c.sequence;
    // The object's own sequence becomes 78 in each case, whichever sequence the sprite was started
    // with.
    EXPECT_EQ(rds16(character + kObjectSequence), 78);
    if (companion != 0) {
      EXPECT_EQ(rd8(companion + kCompanionThresholdDone), 0);
    }
    EXPECT_EQ(objects_in(LocationList::waiting), Objects{});
    EXPECT_EQ(objects_in(LocationList::placed), Objects{character});
  }
}

TEST_F(CharacterActivation, InactivatingThePlayerCharacterMovesTheChoiceOn) {
  const std::uint32_t player = make_op_object(kOpPlayer);
  const std::uint32_t sprite = give_sprite(player);
  wr8(player + kObjectScene, 7);
  set_list(LocationList::placed, {player});
  game_call<GameFn::object_inactivate>(player);
  EXPECT_EQ(objects_in(LocationList::placed), Objects{});
  EXPECT_EQ(objects_in(LocationList::waiting), Objects{player});
  EXPECT_EQ(placement_record(player), 7) << "the scene it was in";
  EXPECT_EQ(first_arguments(GameFn::object_run_pending), Objects{player});
  EXPECT_EQ(first_arguments(GameFn::sprite_free_path), Objects{sprite});
  // Objects{1} is a list with the single argument 1, not an object.
  EXPECT_EQ(first_arguments(GameFn::refresh_location_objects), Objects{1});
  EXPECT_EQ(first_arguments(GameFn::object_commit_changes), Objects{player});
  EXPECT_EQ(rd32(player + kObjectChanges), kObjectChanged);
}

TEST_F(CharacterActivation, InactivatingACharacterWithoutSpriteTouchesNoPendingActions) {
  const std::uint32_t character = make_op_object(kCrewMember);
  set_list(LocationList::waiting, {character});
  game_call<GameFn::object_ext8_add>(character, 9);
  game_call<GameFn::object_inactivate>(character);
  // It was waiting already, so the list must neither lose it nor hold it twice.
  EXPECT_EQ(objects_in(LocationList::waiting), Objects{character}) << "listed once";
  EXPECT_TRUE(calls_of(GameFn::object_run_pending).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_free_path).empty());
  EXPECT_TRUE(calls_of(GameFn::refresh_location_objects).empty());
  // The earlier record of 9 is replaced, not kept beside the new one.
  EXPECT_EQ(placement_record(character), kOpScene);
  EXPECT_EQ(first_arguments(GameFn::object_commit_changes), Objects{character});
}

}  // namespace
