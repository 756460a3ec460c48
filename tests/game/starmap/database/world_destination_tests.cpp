// The numbered destinations of scripts and warps, the places scripts mark,
// and the hit test of the map items.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/world_locations.h"
#include "game/records/world_records.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kDestinations = 0x559F38;
// A table of 32-bit place numbers, indexed from 0 by the script's number.
constexpr std::uint32_t kScriptPlaces = 0x55A178;

// One table entry: a 32-bit key and five 16-bit words, of which the third is the planet. Entries
// are 16 bytes apart, so the last two bytes of each are left alone.
struct DestinationPlan {
  std::int32_t key;
  std::int16_t words[5];
};

class WorldDestinations : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    WorldDatabasePlan database;
    database.places = {{0, 4}};
    start_world(database);
    // Every entry a key of its own and no planet, unless a test sets it.
    for (std::int32_t i = 0; i < 23; ++i) set_destination(i, {100 + i, {0, 0, -1, 0, 0}});
  }
  static void set_destination(std::int32_t index, const DestinationPlan& plan) {
    const std::uint32_t entry = kDestinations + 16 * static_cast<std::uint32_t>(index);
    wr32(entry, static_cast<std::uint32_t>(plan.key));
    for (std::uint32_t word = 0; word < 5; ++word)
      wr16(entry + 4 + 2 * word, static_cast<std::uint16_t>(plan.words[word]));
  }
  static std::vector<std::int16_t> location_words() {
    std::vector<std::int16_t> words;
    for (std::uint32_t word = 0; word < 5; ++word)
      words.push_back(kCurrentWorldLocation.place_word(word).get());
    return words;
  }
  static std::uint8_t at_destination(std::int32_t a, std::int32_t b, std::int32_t c) {
    // The answer is in the low byte alone and the rest of eax may hold anything, so the result is
    // cut before it is compared.
    return static_cast<std::uint8_t>(game_call<GameFn::world_at_destination>(a, b, c));
  }
  // Each box is centre x, centre y, width and height. The list's address must be set before
  // map_item can find the items.
  static void set_items(const std::vector<std::vector<std::int16_t>>& boxes) {
    kMapItems.set(kItems);
    kMapItemCount.set(static_cast<std::int32_t>(boxes.size()));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const MapItem item = map_item(static_cast<std::int32_t>(i));
      item.centre_x().set(boxes[i][0]);
      item.centre_y().set(boxes[i][1]);
      item.width().set(boxes[i][2]);
      item.height().set(boxes[i][3]);
    }
  }
  static std::int32_t item_at(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(game_call<GameFn::map_item_at_point>(x, y));
  }
};

TEST_F(WorldDestinations, GoingToADestinationTakesTheFirstEntryOfItsKey) {
  // Entries 4 and 9 share a key, so a search that ran on to the last match would take the words of
  // entry 9.
  set_destination(4, {1002003, {1, 2, -1, 4, 5}});
  set_destination(9, {1002003, {6, 7, 8, 9, 10}});
  set_destination(22, {0, {11, 12, 13, 14, 15}});
  // No entry holds -7, so these words show that an unknown key changes nothing.
  for (std::uint32_t word = 0; word < 5; ++word) kCurrentWorldLocation.place_word(word).set(-7);
  kCurrentWorldLocation.vectors().first().coordinate(0).set(3);

  game_call<GameFn::world_goto_destination>(424242);
  EXPECT_EQ(location_words(), (std::vector<std::int16_t>(5, -7)));
  game_call<GameFn::world_goto_destination>(1002003);
  EXPECT_EQ(location_words(), (std::vector<std::int16_t>{1, 2, -1, 4, 5}));
  // Key 0 is a key like the others, found here in the table's last entry, 22.
  game_call<GameFn::world_goto_destination>(0);
  EXPECT_EQ(location_words(), (std::vector<std::int16_t>{11, 12, 13, 14, 15}));
  EXPECT_EQ(kCurrentWorldLocation.vectors().first().coordinate(0).get(), 3);
}

TEST_F(WorldDestinations, TheFirstEntryOfTheKeyWithAPlanetDecides) {
  set_destination(2, {1002003, {1, 2, -1, 4, 5}});
  set_destination(5, {1002003, {6, 7, 8, 9, 10}});
  set_destination(7, {1002003, {6, 7, 9, 9, 10}});
  const WorldDatabase database = world_database();
  database.place_word(2).set(8);
  // The key is 1 * 1000000 + 2 * 1000 + 3 = 1002003. Entry 2 has it but no planet, so it is passed
  // over and entry 5 with planet 8 decides.
  EXPECT_EQ(at_destination(1, 2, 3), 1);
  database.place_word(2).set(9);  // only the first entry with a planet counts
  EXPECT_EQ(at_destination(1, 2, 3), 0);
  // Entry 2 holds -1 as well, but an entry without a planet never counts as a match.
  database.place_word(2).set(-1);
  EXPECT_EQ(at_destination(1, 2, 3), 0);
  // A key that no entry has, and a key whose entries have no planet.
  EXPECT_EQ(at_destination(4, 0, 4), 1);
  EXPECT_EQ(at_destination(0, 0, 107), 1);
  // The key's arithmetic wraps as the guest's does.
  set_destination(12, {static_cast<std::int32_t>(5000u * 1000000u + 7u), {0, 0, 3, 0, 0}});
  EXPECT_EQ(at_destination(5000, 0, 7), 0);
}

TEST_F(WorldDestinations, TheAnswerIsTheLowByteOfEax) {
  // The upper three bytes are filled beforehand, to show that the call leaves them alone.
  g_cpu.eax = 0x12345600;
  game_call<GameFn::world_at_destination>(4, 0, 4);
  EXPECT_EQ(g_cpu.eax, 0x12345601u);
}

TEST_F(WorldDestinations, AScriptMarksThePlaceItsNumberStandsFor) {
  const std::vector<std::int32_t> places = {2, 3, 4, -1, 0};  // 4: a place without a flag word
  for (std::size_t i = 0; i < places.size(); ++i)
    wr32(kScriptPlaces + 4 * static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(places[i]));
  wr32(kScriptPlaces + 20, 1);  // not a script place
  const std::vector<std::uint16_t> before = {0x101, 0x100, 0x103, 0x100};
  for (std::int16_t place = 0; place < 4; ++place)
    wr16(place_flags_address(place), before[static_cast<std::size_t>(place)]);
  // Number 0 stands for place 2 and number 1 for place 3, which gain bit 0x10. Number 2 leads to
  // place 4, which has no flag word, and 3 to -1; 5 and -1 lie outside the table. These four mark
  // nothing.
  for (const std::int32_t number : {0, 2, 3, 5, -1, 1}) game_call<GameFn::world_mark_place>(number);
  EXPECT_EQ(place_flag_words(4), (std::vector<std::uint16_t>{0x101, 0x100, 0x113, 0x110}));
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(WorldDestinations, ABoxIsHitOnItsEdgesAndNotOnePixelBeyond) {
  // Half the width is cut to 10, so left is 100 - 10 = 90, and right is 90 + 21 = 111. Both edges
  // count, so a box is hit on one pixel more than its width.
  set_items({{100, 50, 21, 11}});  // left 90, top 45, right 111, bottom 56
  struct Case {
    std::int32_t x, y, item;
  };
  for (const Case& test : std::vector<Case>{{90, 45, 0}, {111, 56, 0}, {100, 50, 0},
                                            {112, 56, -1}, {111, 57, -1}, {89, 50, -1},
                                            {100, 44, -1}}) {
    SCOPED_TRACE(testing::Message() << test.x << ", " << test.y);
    EXPECT_EQ(item_at(test.x, test.y), test.item);
  }
  // Halves round toward zero for negative centres too.
  set_items({{-5, -5, 3, 3}});
  // Half of 3 is cut to 1, so the box starts at -5 - 1 = -6 and ends at -6 + 3 = -3; -2 is beyond
  // it.
  EXPECT_EQ(item_at(-6, -6), 0);
  EXPECT_EQ(item_at(-3, -3), 0);
  EXPECT_EQ(item_at(-2, -3), -1);
}

TEST_F(WorldDestinations, OfOverlappingBoxesTheLowerIndexWins) {
  // The second box spans 100 to 120 and 50 to 60. The point 105, 52 is in both, while 112, 56 is
  // past the first box's right edge of 111.
  set_items({{100, 50, 21, 11}, {110, 55, 20, 10}});
  EXPECT_EQ(item_at(105, 52), 0);
  EXPECT_EQ(item_at(112, 56), 1);
  // The list's address still leads to the boxes, so the count alone must stop the search.
  kMapItemCount.set(0);
  EXPECT_EQ(item_at(105, 52), -1);
}

}  // namespace
