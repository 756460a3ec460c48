// The map cursor and the place terms brought into line with the current
// place, and the reduction of a position to its cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "game/starmap/database/map_cursor.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kSoundNames = 0x559E1C;
constexpr std::uint32_t kObject = 0x003C0000;
constexpr std::uint32_t kUnresolvedMessage = 0x4F4FCA;

// The tests set the current place with at(), call one or both guest functions, and compare the
// settings written. The fake object and sound calls show which route was taken.
class MapCursor : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    set_up_world();
    fake_bodies();
    fake_neighbour(GameFn::play_sound_and_wait);
    fake_neighbour(GameFn::object_resolve, kObject);
    // The sounds' names: 'B', 'D', 'A', 'C' in the order of their words.
    for (std::uint32_t i = 0; i < 4; ++i) wr32(kSoundNames + 4 * i, 0x00600000 + i);
    // The start terms are the fallback when no body supplies any. They are stored in reverse, so
    // the fallback appears as 33, 22, 11 in the expectations.
    poke_words(kStartTerms, {11, 22, 33});
  }

  static void at(const PlaceWords& place) { set_place_words(kCurrentPlace.address(), place); }
  // Seven numbers in this order: the three cell coordinates, the three coordinates inside the
  // cell, and the selected top entry.
  static std::vector<std::int32_t> cursor() {
    std::vector<std::int32_t> values;
    for (std::uint32_t axis = 0; axis < 3; ++axis) values.push_back(kWorldSettings.cursor_cell(axis).get());
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      values.push_back(kWorldSettings.cursor_position(axis).get());
    values.push_back(kWorldSettings.selected_top_entry().get());
    return values;
  }
  static std::vector<std::int32_t> terms() {
    std::vector<std::int32_t> values;
    for (std::uint32_t index = 0; index < 3; ++index)
      values.push_back(kWorldSettings.cursor_term(index).get());
    return values;
  }
  std::vector<std::uint32_t> sounds() const {
    std::vector<std::uint32_t> names;
    for (const NeighbourCall& call : calls_of(GameFn::play_sound_and_wait)) {
      names.push_back(call.arguments[0]);
      // The cursor must pass 0 as the second argument, unlike the journey sounds, which pass 1.
      EXPECT_EQ(call.arguments[1], 0u);
    }
    return names;
  }
};

TEST_F(MapCursor, ATopEntryAloneGivesItsCellAtTheCellsCornerAndTheStartTerms) {
  // The index packs three base-8 digits: 5 + 24 + 384 = 413, and 413 % 8 = 5, 413 / 8 % 8 = 3, 413
  // / 64 = 6. Without a sub-entry the position in the cell is 0, 0, 0.
  const std::int16_t top = 5 + 8 * 3 + 64 * 6;
  at({{top, -1, -1, -1, -1, -1}});
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  EXPECT_EQ(cursor(), (std::vector<std::int32_t>{5, 3, 6, 0, 0, 0, top}));
  EXPECT_EQ(terms(), (std::vector<std::int32_t>{33, 22, 11}));
  // A top entry alone needs no generated bodies, no object and no sound.
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(MapCursor, TheCursorComesFromTheSubEntryThatDecides) {
  struct Case {
    const char* what;
    PlaceWords place;
    std::vector<std::int32_t> position;
  };
  // The order of precedence is system, feature, object: the rows with two sub-entries set show
  // which one wins. A system index past the table falls back to the corner 0, 0, 0 instead of
  // reading on.
  const std::vector<Case> cases = {
      {"a system with a planet", {{kTop, 1, 0, -1, -1, -1}}, {1, 2, 3}},
      {"a system before a feature", {{kTop, 0, -1, -1, 0, -1}}, {10, 0, 10}},
      {"a feature before an object", {{kTop, -1, -1, -1, 0, 1}}, {10, 0, 10}},
      {"an object", {{kTop, -1, -1, -1, -1, 1}}, {4, 5, 6}},
      {"a system outside the table", {{kTop, 2, -1, -1, -1, -1}}, {0, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    at(test.place);
    game_call<GameFn::world_cursor_from_place>();
    // kTop itself serves as the first cell coordinate with 0 for the other two, which holds for an
    // index below 8.
    std::vector<std::int32_t> expected = {kTop, 0, 0};
    expected.insert(expected.end(), test.position.begin(), test.position.end());
    expected.push_back(kTop);
    EXPECT_EQ(cursor(), expected);
  }
  EXPECT_TRUE(sounds().empty());
}

TEST_F(MapCursor, AKnownObjectPlaysTheSoundOfItsKind) {
  const CellObject object = linked_cell_object(kTables, kTop, 0);  // place 2
  struct Case {
    std::uint8_t kind;
    bool known;
    std::vector<std::uint32_t> sounds;
  };
  // The kinds do not follow the order of the name words, which is B, D, A, C: kind 'A' takes word
  // 2 and 'B' word 0. 'E' and '@' are the characters just outside 'A' to 'D' and must stay silent,
  // as must an unknown object.
  const std::vector<Case> cases = {
      {'A', true, {0x00600002}}, {'B', true, {0x00600000}}, {'C', true, {0x00600003}},
      {'D', true, {0x00600001}}, {'E', true, {}},           {'@', true, {}},
      {'A', false, {}},
  };
  at({{kTop, -1, -1, -1, -1, 0}});
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.kind << (test.known ? " known" : " not known"));
    clear_neighbour_calls();
    object.kind().set(test.kind);
    know_place(2, test.known);
    game_call<GameFn::world_cursor_from_place>();
    EXPECT_EQ(sounds(), test.sounds);
    // The cursor moves to the object in every row; whether it is known decides only the sound.
    EXPECT_EQ(cursor(), (std::vector<std::int32_t>{kTop, 0, 0, 10, 0, 10, kTop}));
  }
  // A place number without a flag word is not known.
  clear_neighbour_calls();
  object.kind().set('A');
  object.place().set(9);
  game_call<GameFn::world_cursor_from_place>();
  EXPECT_TRUE(sounds().empty());
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(MapCursor, AGameObjectPlacesTheCursorAndWritesNoTerms) {
  // Inside a cell of edge 20 these become -5, 7 and 0, since the remainder keeps the sign of the
  // dividend.
  poke_words(kObject + kObjectPlaceX, {static_cast<std::uint32_t>(-25), 47, 40});
  // Values that match neither the start terms nor any body, so a write to the terms would be
  // noticed.
  poke_words(kWorldSettings.cursor_term(0).address(), {7, 8, 9});
  at({{-1, -1, -1, -1, -1, -1}, 31});
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  // The cell is taken from the top entry -1, not from the object: each three-bit part of -1 is 7,
  // hence 7, 7, 7.
  EXPECT_EQ(cursor(), (std::vector<std::int32_t>{7, 7, 7, -5, 7, 0, -1}));
  EXPECT_EQ(calls_of(GameFn::object_resolve).at(0).arguments[0], 31u);
  EXPECT_EQ(terms(), (std::vector<std::int32_t>{7, 8, 9}));

  // An id that resolves to nothing ends the game with code 1 and a message, before a null record
  // could be read.
  fake_neighbour(GameFn::object_resolve, 0);
  expect_game_end([] { game_call<GameFn::world_cursor_from_place>(); });
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, kUnresolvedMessage, 0xFFFFFFFF}}));
}

TEST_F(MapCursor, TheTermsComeFromThePlanetItsMoonOrItsSystemsFeatureInReverse) {
  const SystemEntry system = linked_system(kTables, kTop, 0);
  // The feature's three terms start 12 bytes into its record; the numbers differ from those of the
  // planets and moons, so the source of a result can be told from its size.
  poke_words(system.feature().get() + 12, {300, 301, 302});
  struct Case {
    const char* what;
    PlaceWords place;
    std::vector<std::int32_t> terms;
  };
  // A moon goes before its planet and before the feature. An index outside its table at any level
  // gives the start terms, and not those of the level above: moon 2 of planet 1 yields 33, 22, 11
  // rather than 112, 111, 110.
  const std::vector<Case> cases = {
      {"a planet", {{kTop, 0, 1, -1, -1, -1}}, {112, 111, 110}},
      {"a moon before a feature", {{kTop, 0, 1, 0, 0, -1}}, {202, 201, 200}},
      {"the system's feature", {{kTop, 0, 0, -1, 0, -1}}, {302, 301, 300}},
      {"a system without a planet", {{kTop, 0, -1, -1, -1, -1}}, {33, 22, 11}},
      {"a planet outside its table", {{kTop, 0, 2, -1, -1, -1}}, {33, 22, 11}},
      {"a moon outside its table", {{kTop, 0, 1, 2, -1, -1}}, {33, 22, 11}},
      {"a system outside its table", {{kTop, 2, 1, -1, -1, -1}}, {33, 22, 11}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    clear_neighbour_calls();
    at(test.place);
    game_call<GameFn::world_store_cursor_place_terms>();
    EXPECT_EQ(terms(), test.terms);
    // Every generation is freed again.
    EXPECT_EQ(calls_of(GameFn::system_generate_bodies).size(),
              calls_of(GameFn::system_free_bodies).size());
  }
  // A system without a feature record keeps the start terms.
  system.feature().set(0);
  at({{kTop, 0, 0, -1, 0, -1}});
  game_call<GameFn::world_store_cursor_place_terms>();
  EXPECT_EQ(terms(), (std::vector<std::int32_t>{33, 22, 11}));
}

TEST_F(MapCursor, APositionInItsCellIsWrittenWhereEsiPointsAndEaxAnswersIt) {
  constexpr std::uint32_t kSource = 0x003D0000, kResult = 0x003D0100;
  // The remainders by 20 with the sign kept: -41 gives -1, 39 gives 19 and 20 gives 0.
  poke_words(kSource, {static_cast<std::uint32_t>(-41), 39, 20});
  // A guard word behind the three results, which must still be there after the call.
  poke_words(kResult + 12, {0xAAAA});
  // The destination is passed in a register and not as an argument, so it has to be set before the
  // call; the function must leave it unchanged.
  g_cpu.esi = kResult;
  EXPECT_EQ(game_call<GameFn::place_position_in_cell>(kSource), kResult);
  EXPECT_EQ(rds32(kResult), -1);
  EXPECT_EQ(rds32(kResult + 4), 19);
  EXPECT_EQ(rds32(kResult + 8), 0);
  EXPECT_EQ(rd32(kResult + 12), 0xAAAAu);
  EXPECT_EQ(g_cpu.esi, kResult);
}

}  // namespace
