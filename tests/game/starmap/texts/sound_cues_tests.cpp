/*
 * Checks the functions that play a sound cue and wait, and the random roll of ship system levels
 * that two of them can start. The fixture fakes the sound player and the level setter, so a test
 * calls a cue or the roll and then reads the order and arguments of the recorded calls. Sounds are
 * guest addresses read from slots, which the fixture fills with a different value per slot. The
 * roll also needs its percentages in guest memory and its draws scripted beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

constexpr std::uint32_t kRecord = 0x00300000;
constexpr std::uint32_t kPercentages = 0x560638;
constexpr std::uint32_t kCategorySounds = 0x560600;

class SoundCues : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    fake_neighbour(GameFn::play_sound_and_wait);
    fake_neighbour(GameFn::ship_set_system_levels);
    for (const std::uint32_t slot : {0x559E50u, 0x559E54u, 0x559E58u, 0x559E5Cu})
      wr32(slot, sound_name(slot));
  }
  // A sound name address that tells the slot it came from.
  static std::uint32_t sound_name(std::uint32_t slot) { return 0x00400000 + (slot & 0xFF); }
  // The sounds played, each with its wait flag.
  std::vector<std::uint32_t> played() const {
    std::vector<std::uint32_t> names;
    for (const NeighbourCall& call : calls_of(GameFn::play_sound_and_wait)) {
      // A call without the wait flag fails the test here, yet its sound is still listed.
      EXPECT_EQ(call.arguments[1], 1u);
      names.push_back(call.arguments[0]);
    }
    return names;
  }
  std::vector<std::uint32_t> categories_set() const {
    std::vector<std::uint32_t> categories;
    for (const NeighbourCall& call : calls_of(GameFn::ship_set_system_levels)) {
      // The first and last arguments are fixed at 0 and 3, so only the category between them is
      // worth returning.
      EXPECT_EQ(call.arguments[0], 0u);
      EXPECT_EQ(call.arguments[2], 3u);
      categories.push_back(call.arguments[1]);
    }
    return categories;
  }
};

TEST_F(SoundCues, EachCuePlaysItsSoundWithWaiting) {
  game_call<GameFn::play_cue_and_wait_a>();
  game_call<GameFn::play_cue_and_wait_b>();
  game_call<GameFn::play_cue_roll_systems_d>(kRecord);
  game_call<GameFn::play_cue_roll_systems_e>(kRecord);
  EXPECT_EQ(played(), (std::vector<std::uint32_t>{sound_name(0x58), sound_name(0x50),
                                                   sound_name(0x5C), sound_name(0x54)}));
  EXPECT_TRUE(calls_of(GameFn::ship_set_system_levels).empty());
}

// A roll needs byte 35 to be 0 and byte 36 to be nonzero; 0x80 shows that the top bit alone is
// enough.
TEST_F(SoundCues, BytesThirtyFiveAndThirtySixOfTheRecordGateTheRoll) {
  fake_neighbour(GameFn::roll_ship_system_levels);
  struct Case {
    std::uint8_t byte35, byte36;
    bool rolls;
  };
  for (const Case& test : {Case{0, 0, false}, Case{1, 1, false}, Case{1, 0, false},
                           Case{0, 1, true}, Case{0, 0x80, true}}) {
    wr8(kRecord + 35, test.byte35);
    wr8(kRecord + 36, test.byte36);
    clear_neighbour_calls();
    game_call<GameFn::play_cue_roll_systems_d>(kRecord);
    game_call<GameFn::play_cue_roll_systems_e>(kRecord);
    const auto rolls = calls_of(GameFn::roll_ship_system_levels);
    if (test.rolls) {
      ASSERT_EQ(rolls.size(), 2u);
      EXPECT_EQ(rolls[0].arguments[0], std::uint32_t{'D'});
      EXPECT_EQ(rolls[1].arguments[0], std::uint32_t{'E'});
    } else {
      EXPECT_TRUE(rolls.empty()) << int{test.byte35} << " " << int{test.byte36};
    }
  }
}

TEST_F(SoundCues, ARollHitsTheCategoriesWhoseDrawIsBelowTheirPercentage) {
  // Row 'E': category 1 never (0), 2 always (100), 3 at 50, the others 40.
  const std::uint32_t row_e = kPercentages + 28;
  // Rows lie 28 bytes apart, which is 14 words of 16 bits, and category i uses word i, so word 0
  // stays unset here.
  for (std::uint32_t i = 1; i <= 13; ++i) wr16(row_e + 2 * i, 40);
  wr16(row_e + 2, 0);
  wr16(row_e + 4, 100);
  wr16(row_e + 6, 50);
  wr16(kPercentages + 2 * 5, 99);  // row 'D' is not read for 'E'
  wr32(kCategorySounds + 4 * 2, 0x00410000);
  wr32(kCategorySounds + 4 * 5, 0x00420000);
  // Category 5's sound is 0: it is set silently.
  script_draws({0, 99, 49, 40, 39, 50, 0, 0, 0, 0, 0, 0, 0});
  wr32(kCategorySounds + 4 * 5, 0);
  game_call<GameFn::roll_ship_system_levels>('E');
  // Categories at 0 or 100 percent ask for a draw too, so the script must hold 13 values in
  // category order.
  EXPECT_EQ(draws_asked(), std::vector<std::uint32_t>(13, 99));
  // A draw must be strictly below the percentage: category 4 draws 40 against 40 and misses,
  // category 5 draws 39 and hits, and category 1 misses even with a draw of 0.
  EXPECT_EQ(categories_set(), (std::vector<std::uint32_t>{2, 3, 5, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(played(), (std::vector<std::uint32_t>{0x00410000}));
  // Another code rolls nothing and draws nothing.
  clear_neighbour_calls();
  game_call<GameFn::roll_ship_system_levels>('F');
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(SoundCues, TheRecordBytesAreReadAsTheyAre) {
  wr8(kRecord + 35, 0xA5);
  wr8(kRecord + 36, 0x5A);
  EXPECT_EQ(game_call<GameFn::get_record_byte35>(kRecord) & 0xFF, 0xA5u);
  EXPECT_EQ(game_call<GameFn::get_record_byte36>(kRecord) & 0xFF, 0x5Au);
}

}  // namespace
