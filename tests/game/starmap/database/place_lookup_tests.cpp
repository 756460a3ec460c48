// The lookups of a place reference on built entry tables: which record
// decides, what each answers, and that a reference whose indexes lie outside
// their tables names nothing and reads nothing behind them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {


// Runs the game's place lookups on small built tables and compares their answers with fixed
// expectations. The fixture builds the world once per test, and its helpers write a row of place
// words into memory, pass its address to a game function and read the answer as a signed number,
// so -1 can stand for nothing found. Most tests walk a table of cases, where one case must not
// leave state that changes the next. Later tests go on to the bodies of a system, the journey
// state and the kind of the current place.
class PlaceLookups : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    set_up_world();
  }
  static std::int32_t kind(const PlaceWords& place) {
    return static_cast<std::int32_t>(game_call<GameFn::place_ref_kind>(set_place(place)));
  }
  static std::int32_t place_class(const PlaceWords& place) {
    return static_cast<std::int32_t>(game_call<GameFn::place_ref_class>(set_place(place)));
  }
  // Writes the count along with the records, because the search needs both the table address and
  // the count. Each call replaces the earlier list from index 0.
  static void set_items(const std::vector<PlaceWords>& items) {
    kMapItems.set(kItems);
    kMapItemCount.set(static_cast<std::int32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
      set_place_words(map_item(static_cast<std::int32_t>(i)).address(), items[i]);
  }
  static std::int32_t find(const PlaceWords& place, std::int32_t mode) {
    return static_cast<std::int32_t>(game_call<GameFn::map_item_find_place>(set_place(place), mode));
  }
};

TEST_F(PlaceLookups, KindAndClassOfEachKindOfReference) {
  struct Case {
    const char* what;
    PlaceWords place;
    std::int32_t kind, place_class;
  };
  // Kind and class are decided separately. The kind takes the system first, then the feature, then
  // the object, and the lone game object last. The class needs both a system and a planet, then
  // prefers moon, feature and object in that order: the moon row also sets feature 0 and still
  // gives 34. An index outside its table ends the lookup instead of passing to the next word, so
  // system 2 gives -1 although feature 0 exists.
  const std::vector<Case> cases = {
      {"a top entry alone", {{kTop, -1, -1, -1, -1, -1}}, -1, -1},
      {"a system and a feature: the system decides", {{kTop, 1, -1, -1, 0, -1}}, 0x42, -1},
      {"a planet with a feature: its system's base kind", {{kTop, 0, 1, -1, 0, -1}}, 0x41, 0x83},
      {"a moon", {{kTop, 0, 1, 1, 0, -1}}, 0x41, 34},
      {"a planet with an object", {{kTop, 0, 1, -1, -1, 1}}, 0x41, 71},
      {"a planet", {{kTop, 0, 1, -1, -1, -1}}, 0x41, 33},
      {"a feature before an object", {{kTop, -1, -1, -1, 0, 1}}, 0x50, -1},
      {"an object", {{kTop, -1, -1, -1, -1, 1}}, 'E', -1},
      {"a game object alone", {{-1, -1, -1, -1, -1, -1}, 12}, 144, -1},
      {"a planet and a feature without a system", {{kTop, -1, 1, -1, 0, -1}}, 0x50, -1},
      // Outside their tables: nothing, and nothing read behind them.
      {"the system after the last", {{kTop, 2, 1, -1, 0, -1}}, -1, -1},
      {"a negative system", {{kTop, -2, 1, -1, 0, -1}}, -1, -1},
      {"the feature after the only one", {{kTop, -1, -1, -1, 1, -1}}, -1, -1},
      {"the object after the last, with a game object", {{kTop, -1, -1, -1, -1, 2}, 12}, -1, -1},
      {"top entry 512", {{512, 0, 1, -1, 0, -1}}, -1, -1},
      {"no top entry", {{-1, 0, 1, -1, 0, -1}}, -1, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(kind(test.place), test.kind);
    EXPECT_EQ(place_class(test.place), test.place_class);
  }
  // Without entry tables nothing is named.
  wr32(kWorldTablesPointer, 0);
  // The same top entry and system 0 give 0x41 while the tables are there, so the -1 comes from the
  // cleared pointer alone.
  EXPECT_EQ(kind({{kTop, 0, -1, -1, -1, -1}}), -1);
}

TEST_F(PlaceLookups, LocatingAPositionFindsAKnownSystemThenObjectThenFeature) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> known;
    std::int32_t x, y, z;
    std::int16_t top;
    PlaceWords found;
  };
  // The known lists hold place numbers: 0 and 1 are the two systems, 2 is the first object, 4 the
  // feature and 5 belongs to the entry behind. With 2 and 4 known at 10, 20, 30 the object wins,
  // and only the found word is filled in. When nothing matches, the reference keeps just its top
  // entry.
  const std::vector<Case> cases = {
      {"all known: the system", {0, 2, 4}, 10, 20, 30, kTop, {{kTop, 0, -1, -1, -1, -1}}},
      {"the system not known: the object", {2, 4}, 10, 20, 30, kTop, {{kTop, -1, -1, -1, -1, 0}}},
      {"only the feature known", {4}, 10, 20, 30, kTop, {{kTop, -1, -1, -1, 0, -1}}},
      {"the second system", {1}, 1, 2, 3, kTop, {{kTop, 1, -1, -1, -1, -1}}},
      {"nothing known there", {1, 3}, 10, 20, 30, kTop, {{kTop, -1, -1, -1, -1, -1}}},
      {"known only in the entry behind", {5}, 10, 20, 30, kTop, {{kTop, -1, -1, -1, -1, -1}}},
      {"a top entry outside the grid", {0, 2, 4, 5}, 10, 20, 30, 512, {{512, -1, -1, -1, -1, -1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Known flags stay in memory between cases, so all six are cleared before the case sets its
    // own.
    for (std::int16_t place = 0; place < 6; ++place) know_place(place, false);
    for (const std::int16_t place : test.known) know_place(place);
    const std::uint32_t reference = set_place({{test.top, -1, -1, -1, -1, -1}});
    game_call<GameFn::place_ref_locate_position>(test.x, test.y, test.z, reference);
    EXPECT_EQ(place_words_at(reference), test.found);
  }
  // An object whose place number has no flag word is not known.
  linked_cell_object(kTables, kTop, 1).place().set(6);
  // Number 6 is one past the places 0 to 5 flagged above, so the search must pass over the object
  // and leave the reference as it was.
  const std::uint32_t reference = set_place({{kTop, -1, -1, -1, -1, -1}});
  game_call<GameFn::place_ref_locate_position>(4, 5, 6, reference);
  EXPECT_EQ(place_words_at(reference), (PlaceWords{{kTop, -1, -1, -1, -1, -1}}));
}

TEST_F(PlaceLookups, MapItemsAreFoundByTheirSystemOrElseTheirFeatureOrObject) {
  set_items({{{kTop, 1, 0, -1, -1, -1}},
             {{kTop, 1, 1, -1, -1, -1}},
             {{kTop, -1, -1, -1, 0, -1}},
             {{kTop, -1, -1, -1, -1, 1}}});
  struct Case {
    const char* what;
    PlaceWords place;
    std::int32_t mode, item;
  };
  // Only mode 2 looks below the system. For system 1, planet 1, modes 0 and 1 stop at item 0, the
  // first with that system, while mode 2 goes on to item 1. Mode 2 compares the moon too, so moon
  // 0 matches neither item. Without a system the feature is tried before the object, which is why
  // the row with both finds item 2. A game object number alone matches nothing.
  const std::vector<Case> cases = {
      {"the second planet, planets compared", {{kTop, 1, 1, -1, -1, -1}}, 2, 1},
      {"the second planet, mode 0", {{kTop, 1, 1, -1, -1, -1}}, 0, 0},
      {"the second planet, mode 1", {{kTop, 1, 1, -1, -1, -1}}, 1, 0},
      {"a moon no item shows", {{kTop, 1, 1, 0, -1, -1}}, 2, -1},
      {"the top entry is not compared", {{9, 1, -1, -1, -1, -1}}, 0, 0},
      {"a feature", {{kTop, -1, -1, -1, 0, 1}}, 0, 2},
      {"an object", {{kTop, -1, -1, -1, -1, 1}}, 0, 3},
      {"a system no item shows", {{kTop, 0, -1, -1, -1, -1}}, 0, -1},
      {"nothing set", {{kTop, -1, -1, -1, -1, -1}, 12}, 0, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(find(test.place, test.mode), test.item);
  }
  // The count and the table pointer are tested one at a time: the count goes back to 4 before the
  // pointer is cleared, so each must stop the search by itself.
  kMapItemCount.set(0);
  EXPECT_EQ(find({{kTop, -1, -1, -1, -1, 1}}, 0), -1);
  kMapItemCount.set(4);
  kMapItems.set(0);
  EXPECT_EQ(find({{kTop, -1, -1, -1, -1, 1}}, 0), -1);
}

TEST_F(PlaceLookups, BodyKindAndValueAreReadWhileTheSystemsBodiesExist) {
  fake_bodies();
  const std::uint32_t system = linked_system(kTables, kTop, 0).address();
  struct Case {
    const char* what;
    PlaceWords place;
    std::int16_t kind;
    std::int32_t value;
    bool generated;
  };
  // The last column tells whether the bodies are generated. A planet or moon index past its end
  // still generates and frees them and then answers 0, while a reference without a planet or a
  // valid system must answer 0 with no call at all.
  const std::vector<Case> cases = {
      {"a planet", {{kTop, 0, 1, -1, -1, -1}}, 8, 0x1001, true},
      {"a moon", {{kTop, 0, 1, 1, -1, -1}}, 10, 0x2001, true},
      {"the planet after the last", {{kTop, 0, 2, -1, -1, -1}}, 0, 0, true},
      {"the moon after the last", {{kTop, 0, 1, 2, -1, -1}}, 0, 0, true},
      {"a moon of a planet without moons", {{kTop, 0, 0, 0, -1, -1}}, 0, 0, true},
      {"no planet", {{kTop, 0, -1, -1, -1, -1}}, 0, 0, false},
      {"the system after the last", {{kTop, 2, 1, -1, -1, -1}}, 0, 0, false},
      {"no top entry", {{-1, 0, 1, -1, -1, -1}}, 0, 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    clear_neighbour_calls();
    const std::uint32_t reference = set_place(test.place);
    EXPECT_EQ(static_cast<std::int16_t>(game_call<GameFn::place_body_kind>(reference)), test.kind);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::place_body_value>(reference)), test.value);
    // Both lookups run for each case and each makes its own pair of calls, hence four. Every
    // generate must be followed by its free before the next one starts.
    const std::vector<NeighbourCall> expected =
        test.generated ? std::vector<NeighbourCall>{{GameFn::system_generate_bodies, {system, kTop}},
                                                    {GameFn::system_free_bodies, {system}},
                                                    {GameFn::system_generate_bodies, {system, kTop}},
                                                    {GameFn::system_free_bodies, {system}}}
                       : std::vector<NeighbourCall>{};
    std::vector<NeighbourCall> calls;
    // The call is taken by copy and its arguments are cut to the number the function takes, one
    // for freeing and two for generating, so that it compares equal to the expected list.
    for (NeighbourCall call : neighbour_calls()) {
      call.arguments.resize(call.function == GameFn::system_free_bodies ? 1 : 2);
      calls.push_back(call);
    }
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(PlaceLookups, StartingAJourneyLeavesTheTopEntryAndStoppingItClearsTheTarget) {
  const WorldDatabase database = world_database();
  for (std::uint32_t word = 0; word < 6; ++word) database.place_word(word).set(3);
  database.target_place_number().set(40);
  database.place_kind().set(131);
  database.journey_progress().set(0.5F);
  database.journey_speed().set(250);
  kWorldSettings.drive().set(1);
  poke_text(database.target_name(), "Vela");

  // 0x301 has the low byte 1 and so starts the journey. Starting resets the progress and words 1
  // to 5 of the place but must keep the target's number, name and speed, which the journey still
  // needs.
  game_call<GameFn::world_set_travelling>(0x301u);
  EXPECT_EQ(database.travelling().get(), 1);
  EXPECT_EQ(database.journey_progress().get(), 0.0F);
  EXPECT_EQ(database.place_word(0).get(), 3);
  for (std::uint32_t word = 1; word < 6; ++word) EXPECT_EQ(database.place_word(word).get(), -1);
  EXPECT_EQ(database.place_kind().get(), -1);
  EXPECT_EQ(database.target_place_number().get(), 40);
  EXPECT_EQ(database.saved_drive().get(), 1);
  EXPECT_EQ(database.journey_speed().get(), 250);
  EXPECT_EQ(peek_text(database.target_name()), "Vela");

  database.journey_progress().set(0.5F);
  game_call<GameFn::world_set_travelling>(0x100u);  // only the low byte counts
  EXPECT_EQ(database.travelling().get(), 0);
  EXPECT_EQ(database.journey_progress().get(), 0.0F);
  EXPECT_EQ(database.journey_speed().get(), 0);
  EXPECT_EQ(peek_text(database.target_name()), "");
  // The name is emptied by ending it at its first byte, so the 'e' of "Vela" is still in memory
  // behind it.
  EXPECT_EQ(rd8(database.target_name() + 1), 'e');
  EXPECT_EQ(database.place_word(0).get(), 3);
}

TEST_F(PlaceLookups, TheCurrentPlacesKindFollowsItsDeepestSubIndex) {
  const WorldDatabase database = world_database();
  constexpr std::uint32_t kKind = 0x003B0000, kBlock = 0x003B0004;
  struct Case {
    std::int16_t system, planet, moon;
    std::int32_t kind;
    std::uint32_t block;
  };
  const std::uint32_t information = kWorldPlanetView + 388;
  // A set word counts only if the words above it are set: with system -1, planet 0 and moon 0 are
  // ignored. The first system row comes back after the moon row to show that the answer follows
  // the current words and not the previous call.
  for (const Case& test : std::vector<Case>{{-1, 0, 0, -1, 0},
                                            {2, -1, 0, 32, information},
                                            {2, 1, -1, 33, information},
                                            {2, 1, 0, 34, information},
                                            {2, -1, 0, 32, information}}) {
    SCOPED_TRACE(test.kind);
    database.place_word(1).set(test.system);
    database.place_word(2).set(test.planet);
    database.place_word(3).set(test.moon);
    // Both outputs are filled with a value no case expects, so an output the function fails to
    // write shows up as a mismatch.
    wr32(kKind, 0x5555);
    wr32(kBlock, 0x5555);
    game_call<GameFn::world_current_place_kind>(kKind, kBlock);
    EXPECT_EQ(rds32(kKind), test.kind);
    EXPECT_EQ(rd32(kBlock), test.block);
  }
}

}  // namespace
