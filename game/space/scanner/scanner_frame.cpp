#include "game/space/scanner/scanner_frame.h"

#include <cstdint>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Ticks between two ratings; a rating time farther than this from the clock
// is pulled to it.
constexpr std::int32_t kRatingPeriod = 2910;

// Percentages of the sensor systems: above kFullQuality the picture is
// perfect, from kGoodQuality on good; below kToggleQuality the category-1/2
// toggle goes off, below kNoQuality nothing is seen.
constexpr std::int32_t kFullQuality = 75;
constexpr std::int32_t kGoodQuality = 40;
constexpr std::int32_t kToggleQuality = 30;
constexpr std::int32_t kNoQuality = 15;
constexpr std::int32_t kPerfectQuality = 100;
constexpr std::uint32_t kMostDraw = 100;

// Bits of the player's flag bytes +42 and +43: the scanner is dead, or
// degraded.
constexpr std::uint32_t kScannerDeadByte = 2;
constexpr std::uint8_t kScannerDeadBit = 0x80;
constexpr std::uint32_t kScannerDegradedByte = 3;
constexpr std::uint8_t kScannerDegradedBit = 0x01;

void set_flag(const GuestField<std::uint8_t>& byte, std::uint8_t bit) {
  byte.set(static_cast<std::uint8_t>(byte.get() | bit));
}
void clear_flag(const GuestField<std::uint8_t>& byte, std::uint8_t bit) {
  byte.set(static_cast<std::uint8_t>(byte.get() & ~bit));
}

void rate_good(const ShipRecord& player) {
  clear_flag(player.flag_byte(kScannerDeadByte), kScannerDeadBit);
  clear_flag(player.flag_byte(kScannerDegradedByte), kScannerDegradedBit);
  kScannerBoxAllowed.set(1);
  ScannerState::good_rating.set(1);
}

void rate_poor(const ShipRecord& player, std::int32_t percentage) {
  if (percentage < kToggleQuality && kCategory12On.get() != 0) {
    kCategory12On.set(0);
    game_call<GameFn::mode7_toggle_groups_1_2>(0u);
  }
  kScannerBoxAllowed.set(0);
  kSelectedShipMarker.set(0);
  ScannerState::good_rating.set(0);
  if (ScannerState::quality.get() == 0)
    set_flag(player.flag_byte(kScannerDeadByte), kScannerDeadBit);
  else
    set_flag(player.flag_byte(kScannerDegradedByte), kScannerDegradedBit);
}

// The quality of the player's sensor systems 8 to 12.
void rate_quality() {
  const auto percentage = static_cast<std::int32_t>(game_call<GameFn::ship_pct_systems_8_12>(0u));
  const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
  if (percentage > kFullQuality) {
    ScannerState::quality.set(kPerfectQuality);
    rate_good(player);
  } else if (percentage >= kGoodQuality) {
    ScannerState::quality.set(percentage);
    rate_good(player);
  } else {
    ScannerState::quality.set(percentage < kNoQuality ? 0 : percentage);
    rate_poor(player, percentage);
  }
}

// Rates once the rating time has passed; a rating time too far from the
// clock is only pulled to it.
void step_rating() {
  const std::int64_t until = game_clock_until(ScannerState::rating_time.get());
  if (std::llabs(until) > kRatingPeriod) {
    ScannerState::rating_time.set(static_cast<std::int32_t>(game_clock()));
    return;
  }
  if (until >= 0) return;
  rate_quality();
  ScannerState::rating_time.set(game_clock_after(kRatingPeriod));
}

// A poor picture shows the ships on a share of the frames as large as its
// quality.
bool ships_drop_out() {
  if (ScannerState::good_rating.get() != 0) return false;
  const std::uint32_t draw = game_call<GameFn::random_range>(kMostDraw);
  return static_cast<std::int64_t>(draw) >= ScannerState::quality.get();
}

}  // namespace

void scanner_draw() {
  const ShipList list(kShipListPointer.get());
  const std::uint32_t ships = list.ship(0).address();
  const std::uint32_t count = list.ships_to_walk();
  step_rating();
  game_call<GameFn::scanner_draw_grid>(ships, count);
  if (ships_drop_out()) return;
  game_call<GameFn::scanner_project_ships>(ships, count);
  game_call<GameFn::scanner_draw_marks>(ships, count);
  game_call<GameFn::scanner_draw_shots>();
}
