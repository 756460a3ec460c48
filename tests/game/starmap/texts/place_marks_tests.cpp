/*
 * Checks the game's small star map helpers: flagging places as seen, handing out table words in
 * turn, finding grid cells and converting times. The marking tests share a planted table of first
 * places and six flag words, and depend on a faked sensor percentage that must be set before a
 * call. The table, grid and time tests use the same fixture but work on their arguments and on
 * memory they plant themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

constexpr std::uint32_t kFirstPlaces = 0x00220000;
constexpr std::uint32_t kTableWords = 0x56068C;
constexpr std::uint32_t kHms = 0x00300000;

class PlaceMarks : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    wr32(kFirstPlacePointer, kFirstPlaces);
    // Top entry 0 owns places 0 to 2, entry 1 places 3 to 4, entry 2 none.
    for (const auto& [entry, first] : {std::pair{0, 0}, {1, 3}, {2, 5}, {3, 5}})
      wr16(kFirstPlaces + 2 * entry, static_cast<std::uint16_t>(first));
    // Bit 0x100 shows that marking adds to the flags and keeps what was there. Place 5 belongs to
    // no entry planted here and must stay unmarked.
    for (std::int16_t place = 0; place < 6; ++place) set_place_flags(place, 0x100);
  }
  void sensors_at(std::int32_t percentage) {
    fake_neighbour(GameFn::ship_weighted_pct_systems_8_12, static_cast<std::uint32_t>(percentage));
  }
  static std::vector<std::uint16_t> flags() {
    std::vector<std::uint16_t> words;
    for (std::int16_t place = 0; place < 6; ++place) words.push_back(place_flags(place));
    return words;
  }
};

TEST_F(PlaceMarks, AnEntrysPlacesAreSightedOnlyAboveThirtyFourPercent) {
  sensors_at(34);
  game_call<GameFn::mark_entry_places_scanned>(1);
  EXPECT_EQ(flags(), (std::vector<std::uint16_t>(6, 0x100)));
  sensors_at(35);
  game_call<GameFn::mark_entry_places_scanned>(1);
  game_call<GameFn::mark_entry_places_scanned>(2);
  EXPECT_EQ(flags(), (std::vector<std::uint16_t>{0x100, 0x100, 0x100, 0x101, 0x101, 0x100}));
  EXPECT_EQ(calls_of(GameFn::ship_weighted_pct_systems_8_12)[0].arguments[0], 0u);
}

TEST_F(PlaceMarks, APlaceIsScannedAndSurveyedAboveThirtyFourPercentAndMinusOneIsNone) {
  sensors_at(90);
  game_call<GameFn::mark_place_scanned>(-1);
  // The percentage is asked for even when the place is -1; just the marking is left out.
  EXPECT_EQ(calls_of(GameFn::ship_weighted_pct_systems_8_12).size(), 1u);
  EXPECT_EQ(flags(), (std::vector<std::uint16_t>(6, 0x100)));
  game_call<GameFn::mark_place_scanned>(4);
  EXPECT_EQ(place_flags(4), 0x10C);
  sensors_at(34);
  game_call<GameFn::mark_place_scanned>(2);
  EXPECT_EQ(place_flags(2), 0x100);
}

TEST_F(PlaceMarks, TableWordsComeInTurnAndStartAgainAfterTheLast) {
  // Bit 15 is set in all the words, so a result widened with its sign would not match.
  for (std::uint32_t i = 0; i < 512; ++i) wr16(kTableWords + 2 * i, static_cast<std::uint16_t>(0x8000 + i));
  for (std::uint32_t i = 0; i < 512; ++i)
    ASSERT_EQ(game_call<GameFn::ring_table_word>(-1), 0x8000 + i) << i;
  // The argument counts as 16 bits, so 0xFFFF asks for the next word just as -1 does.
  EXPECT_EQ(game_call<GameFn::ring_table_word>(0xFFFF), 0x8000u);
  // A named word leaves the turn where it was.
  EXPECT_EQ(game_call<GameFn::ring_table_word>(300), 0x8000u + 300);
  EXPECT_EQ(game_call<GameFn::ring_table_word>(-1), 0x8001u);
}

TEST_F(PlaceMarks, GridCellsAreTheSumOfTheCoordinatesAndOutsideTheGridIsFatal) {
  // The cell is x + 8y + 64z, so 7, 7, 7 gives 511. A single coordinate may pass 7, as 9 does
  // here, while the sum stays within 0 to 511.
  EXPECT_EQ(game_call<GameFn::grid_cell_index>(7, 7, 7), 511u);
  EXPECT_EQ(game_call<GameFn::grid_cell_index>(9, 0, 0), 9u);
  EXPECT_EQ(game_call<GameFn::grid_cell_at_position>(-19, 0, 0), 0u);
  EXPECT_EQ(game_call<GameFn::grid_cell_at_position>(159, 159, 159), 511u);
  EXPECT_EQ(game_call<GameFn::grid_cell_at_position>(160, 0, 0), 8u);
  // Positions are divided by 20 and cut toward zero: -19 gives 0, but -20 gives -1, and with 8
  // from the second coordinate the cell is 7.
  EXPECT_EQ(game_call<GameFn::grid_cell_at_position>(-20, 20, 0), 7u);
  // Only the 32-bit sum is tested.
  EXPECT_EQ(game_call<GameFn::grid_cell_index>(3, 0x20000000, 0), 3u);
  for (const std::tuple<std::int32_t, std::int32_t, std::int32_t>& cell :
       {std::tuple{0, 0, 8}, {-1, 0, 0}, {0, 64, 0}}) {
    g_service_fakes = {};
    expect_game_end([cell] {
      game_call<GameFn::grid_cell_index>(std::get<0>(cell), std::get<1>(cell), std::get<2>(cell));
    });
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F66F0, 0xFFFFFFFF}}));
  }
}

TEST_F(PlaceMarks, TimesConvertBetweenHoursMinutesAndSeconds) {
  EXPECT_EQ(game_call<GameFn::convert_hms_to_seconds>(1, 1, 1), 3661u);
  // Just the low 16 bits of an argument count, leaving one hour and no minutes.
  EXPECT_EQ(game_call<GameFn::convert_hms_to_seconds>(0x10001, 0xFFFF0000, 0), 3600u);
  EXPECT_EQ(game_call<GameFn::scale_hms_time>(0u, 1u), 2u);
  // The first argument packs hours in its low word and minutes in its high word: 2:01:03 is 7263
  // seconds, which scales to 14934.
  EXPECT_EQ(game_call<GameFn::scale_hms_time>(0x00010002u, 3u), ((2 * 3600 + 60 + 3) << 10) / 498u);
  // The shift drops what passes bit 31.
  EXPECT_EQ(game_call<GameFn::scale_hms_time>(0xFFFFFFFFu, 0xFFFFu),
            ((65535u * 3600 + 65535 * 60 + 65535) << 10) / 498);
  game_call<GameFn::split_seconds_to_hms>(3661, kHms, kHms + 2, kHms + 4);
  EXPECT_EQ(rd16(kHms), 1);
  EXPECT_EQ(rd16(kHms + 2), 1);
  EXPECT_EQ(rd16(kHms + 4), 1);
  EXPECT_EQ(game_call<GameFn::mask_low_five_bits>(0xFFFF12F7u) & 0xFFFF, 0x17u);
}

}  // namespace
