/*
 * Plays sounds one after another, waiting for each, and lets two of the cues go on to random draws
 * that set the levels of ship system categories. Those two play their cue first, then test two
 * bytes of the record, and only then roll. The code passed along selects the row of percentages,
 * and each hit sets its category before its sound is played.
 */
#include "game/starmap/texts/sound_cues.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Guest pointers to the names of the cues' sounds.
constexpr std::uint32_t kCueA = 0x559E58;
constexpr std::uint32_t kCueB = 0x559E50;
constexpr std::uint32_t kCueD = 0x559E5C;
constexpr std::uint32_t kCueE = 0x559E54;

constexpr std::int32_t kRollD = 'D';
constexpr std::int32_t kRollE = 'E';
// Rows of 14 signed percentages, row 0 for 'D' and row 1 for 'E'; word i
// for category i.
constexpr std::uint32_t kRollPercentages = 0x560638;
// Fourteen words of two bytes. Word 0 of a row is not read, since the categories start at 1.
constexpr std::uint32_t kRollRowBytes = 28;
// Guest pointers to the sound names of the categories (0: none).
constexpr std::uint32_t kCategorySounds = 0x560600;
constexpr std::int32_t kFirstCategory = 1;
constexpr std::int32_t kLastCategory = 13;
constexpr std::uint32_t kRollDrawTop = 99;
constexpr std::uint32_t kSetLevelsMode = 3;

void play_and_wait(std::uint32_t name) { game_call<GameFn::play_sound_and_wait>(name, 1); }

void play_cue_then_roll(std::uint32_t cue, std::uint32_t record, std::int32_t code) {
  play_and_wait(rd32(cue));
  // The remainder keeps only the low byte of the result, so any higher bits cannot affect the
  // test.
  if (game_call<GameFn::get_record_byte35>(record) % 256 == 0 &&
      game_call<GameFn::get_record_byte36>(record) % 256 != 0)
    game_call<GameFn::roll_ship_system_levels>(code);
}

}  // namespace

void play_cue_and_wait_a() { play_and_wait(rd32(kCueA)); }

void play_cue_and_wait_b() { play_and_wait(rd32(kCueB)); }

void play_cue_roll_systems_d(std::uint32_t record) { play_cue_then_roll(kCueD, record, kRollD); }

void play_cue_roll_systems_e(std::uint32_t record) { play_cue_then_roll(kCueE, record, kRollE); }

void roll_ship_system_levels(std::int32_t code) {
  // Keeps the row index at 0 or 1; any other code would address memory outside the two rows.
  if (code != kRollD && code != kRollE) return;
  const std::uint32_t row = kRollPercentages + kRollRowBytes * static_cast<std::uint32_t>(code - kRollD);
  for (std::int32_t category = kFirstCategory; category <= kLastCategory; ++category) {
    const auto draw = static_cast<std::int32_t>(game_call<GameFn::random_scaled>(kRollDrawTop));
    // A percentage of 30 is hit by the draws 0 to 29, which is 30 of 100. Zero or a negative value
    // never hits, and 100 always does.
    if (draw >= rds16(row + 2 * static_cast<std::uint32_t>(category))) continue;
    game_call<GameFn::ship_set_system_levels>(0, category, kSetLevelsMode);
    const std::uint32_t sound = rd32(kCategorySounds + 4 * static_cast<std::uint32_t>(category));
    if (sound != 0) play_and_wait(sound);
  }
}

std::uint8_t get_record_byte36(std::uint32_t record) { return rd8(record + 36); }

std::uint8_t get_record_byte35(std::uint32_t record) { return rd8(record + 35); }
