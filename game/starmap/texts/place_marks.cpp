/*
 * Sets flag bits of places while the sensor percentage is above 34, and hands out words of a
 * 512-entry table. Both marking functions ask for the percentage anew at each call and only add
 * bits. The table's position is kept in game memory, so it carries over between calls.
 */
#include "game/starmap/texts/place_marks.h"

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The sensor percentage that the marks need to pass.
constexpr std::int32_t kMarkingPercentage = 34;

constexpr std::uint32_t kTableWords = 0x56068C;
constexpr std::uint32_t kTableWordCount = 512;
// The next word in turn, 0 to 511.
constexpr std::uint32_t kNextTableWord = 0x61086C;

std::int32_t sensor_percentage() {
  return static_cast<std::int32_t>(game_call<GameFn::ship_weighted_pct_systems_8_12>(0));
}

void set_low_bits(std::int32_t place, std::uint8_t bits) {
  const std::uint32_t address = place_flags_address(place);
  wr8(address, rd8(address) | bits);
}

// An entry's places run from its own first number up to the first number of the next entry, so
// `entry + 1` must be readable too.
std::int16_t first_place(std::int32_t entry) {
  return rds16(rd32(kFirstPlacePointer) + 2 * static_cast<std::uint32_t>(entry));
}

}  // namespace

void mark_entry_places_scanned(std::int32_t entry) {
  if (sensor_percentage() <= kMarkingPercentage) return;
  const std::int32_t first = first_place(entry);
  const std::int32_t count = first_place(entry + 1) - first;
  for (std::int32_t i = 0; i < count; ++i) set_low_bits(first + i, kPlaceSighted);
}

void mark_place_scanned(std::int32_t place) {
  const std::int32_t percentage = sensor_percentage();
  if (place != -1 && percentage > kMarkingPercentage)
    set_low_bits(place, kPlaceScanned | kPlaceSurveyed);
}

std::uint32_t ring_table_word(std::int32_t index) {
  const auto wanted = static_cast<std::int16_t>(index);
  if (wanted != -1) return rd16(kTableWords + 2 * static_cast<std::uint32_t>(std::int32_t{wanted}));
  const auto next = rds16(kNextTableWord);
  const std::uint16_t word = rd16(kTableWords + 2 * static_cast<std::uint32_t>(std::int32_t{next}));
  // Word 511 is followed by word 0. Only index -1 moves this position.
  wr16(kNextTableWord, next >= static_cast<std::int16_t>(kTableWordCount - 1) ? 0 : next + 1);
  return word;
}
