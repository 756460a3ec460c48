/*
 * Maps cell coordinates or positions to the index of a world cell, and converts between seconds
 * and hours, minutes and seconds. Positions are first divided into cell coordinates and then share
 * the range check of grid_cell_index.
 */
#include "game/starmap/texts/world_grid.h"

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/shell/fatal_end.h"
#include "game/starmap/texts/body_distances.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::int32_t kCellsPerAxis = 8;
// Eight cells of this width cover positions 0 to 159 on an axis.
constexpr std::int32_t kGridCellWidth = 20;
constexpr std::uint32_t kOutsideGridMessage = 0x4F66F0;
constexpr std::uint32_t kOutsideGridExitCode = 1;

constexpr auto kHour = static_cast<std::uint32_t>(kSecondsPerHour);
constexpr auto kMinute = static_cast<std::uint32_t>(kSecondsPerMinute);

}  // namespace

std::uint32_t grid_cell_index(std::int32_t x, std::int32_t y, std::int32_t z) {
  const std::int32_t index = wrapping_add(
      wrapping_add(x, wrapping_mul(y, kCellsPerAxis)),
      wrapping_mul(z, kCellsPerAxis * kCellsPerAxis));
  // Only the sum is tested, so callers must keep each coordinate within 0 to 7: x 9 with y 0 gives
  // 9, the same as x 1 with y 1.
  if (index < 0 || index >= static_cast<std::int32_t>(kWorldCells))
    call_fatal_error(GameFn::grid_cell_index, kOutsideGridExitCode, kOutsideGridMessage);
  return static_cast<std::uint32_t>(index);
}

// Position 45, 25, 0 lies in cell 2, 1, 0, which has index 10.
std::uint32_t grid_cell_at_position(std::int32_t x, std::int32_t y, std::int32_t z) {
  return game_call<GameFn::grid_cell_index>(x / kGridCellWidth, y / kGridCellWidth, z / kGridCellWidth);
}

std::uint16_t mask_low_five_bits(std::uint32_t value) { return value & 0x1F; }

std::uint32_t convert_hms_to_seconds(std::uint32_t hours, std::uint32_t minutes,
                                     std::uint32_t seconds) {
  // Only the low 16 bits of each part count, which keeps the total within 32 bits.
  return (hours & 0xFFFF) * kHour + (minutes & 0xFFFF) * kMinute + (seconds & 0xFFFF);
}

std::uint32_t scale_hms_time(std::uint32_t hours_and_minutes, std::uint32_t seconds) {
  const std::uint32_t total = game_call<GameFn::convert_hms_to_seconds>(
      hours_and_minutes & 0xFFFF, hours_and_minutes >> 16, seconds & 0xFFFF);
  // Shifted before dividing to keep the fraction: 249 seconds give 512, half a unit. The shift
  // loses nothing for totals below 2^22.
  return (total << kFractionBits) / static_cast<std::uint32_t>(kLightTimeUnit);
}

// 7384 seconds give 2, 3 and 4. Each rest is computed from the word just stored.
void split_seconds_to_hms(std::uint32_t seconds, std::uint32_t hours, std::uint32_t minutes,
                          std::uint32_t seconds_left) {
  wr16(hours, static_cast<std::uint16_t>(seconds / kHour));
  const std::uint32_t rest = seconds - kHour * rd16(hours);
  wr16(minutes, static_cast<std::uint16_t>(rest / kMinute));
  wr16(seconds_left, static_cast<std::uint16_t>(rest - kMinute * rd16(minutes)));
}
