/*
 * Turns map distances and calendar times into each other's terms for the world screens. Distances
 * come from 32-bit squared differences and the library's square root; times are sums of calendar
 * units scaled by constants in the game's data. world_travel_estimate leaves its result in the
 * working settings, where travel_time_breakdown reads it, so the estimate has to be made before
 * the break-down. The order of the roundings to float and double is part of each result and must
 * be kept.
 */
#include "game/starmap/database/travel_estimates.h"

#include "game/binding/double_result.h"
#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/library_chop.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kEstimateAxes = 3;
// A cell index of -1 on one axis is enough to mean that there is no cursor point.
constexpr std::int32_t kNoCursorCell = -1;
// The world's time units per unit of distance, and the factor and divisor
// that turn seconds into them.
constexpr std::uint32_t kEstimateScale = 0x4F5011;
constexpr std::uint32_t kTermFactor = 0x4F5019;
constexpr std::uint32_t kTermDivisor = 0x4F5021;
constexpr float kDrive0Minimum = 25.0F;
constexpr float kDrive1Minimum = 8.5F;

long double sqrt_by_library(double value) { return game_call_x87<GameFn::sqrt>(value); }

// The game function hands its double back in the edx:eax pair, not on the x87 stack as the square
// root does, hence the different call form.
double call_hms_to_travel_time(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  return game_call_edx_eax_double<GameFn::hms_to_travel_time>(hours, minutes, seconds);
}

// Below the drive's minimum, or not comparable with it.
bool below(float duration, std::uint32_t minimum) {
  // `minimum` is the guest address of a double, not the value itself. A NaN duration compares as
  // unordered and counts as below, so it is replaced by the minimum instead of reaching the
  // journey.
  const X87Order order = x87_compare(duration, rdf64(minimum));
  return order == X87Order::less || order == X87Order::unordered;
}

}  // namespace

std::int32_t selected_drive_speed() {
  // Any non-zero drive byte reads the second speed slot, so the index never runs past the two
  // slots into the field behind them.
  return kWorldSettings.drive_speed(kWorldSettings.drive().get() != 0 ? 1 : 0).get();
}

float journey_duration_from_settings(const DurationConstants& constants) {
  // Widens the integer so that each product or quotient below is formed in extended precision and
  // rounded only by the cast to float.
  const auto unit = [](std::uint32_t index) {
    return static_cast<long double>(kWorldSettings.travel_time(index).get());
  };
  float duration = static_cast<float>(unit(0) * rdf64(constants.year_factor));
  duration = static_cast<float>(duration + unit(1) * rdf64(constants.month_factor));
  // Days are added unscaled, which makes the day the unit that the other constants convert to.
  duration = static_cast<float>(duration + unit(2));
  duration = static_cast<float>(duration + unit(3) / rdf64(constants.hour_divisor));
  duration = static_cast<float>(duration + unit(4) / rdf64(constants.minute_divisor));
  duration = static_cast<float>(duration + unit(5) / rdf64(constants.second_divisor));
  // The test uses the minimum in the game's data, the replacement the constant of this file. With
  // a data minimum of 25, a drive 0 duration of 3.5 becomes 25.0 while 30.0 stays. A drive byte
  // other than 0 or 1 has no minimum.
  switch (kWorldSettings.drive().get()) {
    case 0:
      if (below(duration, constants.drive0_minimum)) duration = kDrive0Minimum;
      break;
    case 1:
      if (below(duration, constants.drive1_minimum)) duration = kDrive1Minimum;
      break;
    default: break;
  }
  return duration;
}

std::int32_t journey_line_length(const WorldDatabase& database) {
  long double sum = 0.0L;
  for (std::uint32_t axis = 0; axis < kEstimateAxes; ++axis) {
    const std::int32_t difference = wrapping_sub(database.journey_destination(axis).get(),
                                                 database.journey_origin(axis).get());
    // Each square may wrap at 32 bits before it is widened, but the sum itself does not wrap.
    // Differences of 3, 4 and 12 give 9 + 16 + 144 = 169 and a length of 13.
    sum += wrapping_mul(difference, difference);
  }
  // The root is chopped, not rounded: differences of 1, 1 and 1 give 1.73 and so a length of 1.
  return chop_to_int32(sqrt_by_library(static_cast<double>(sum)));
}

long double distance_to_destination(const WorldDatabase& database) {
  std::int32_t sum = 0;
  for (std::uint32_t axis = 0; axis < kEstimateAxes; ++axis) {
    const std::int32_t difference =
        wrapping_sub(database.journey_destination(axis).get(), database.position(axis).get());
    // Here the running sum wraps at 32 bits too, unlike in journey_line_length, so the two can
    // differ for very long lines. The root is returned unchopped.
    sum = wrapping_add(sum, wrapping_mul(difference, difference));
  }
  return sqrt_by_library(sum);
}

std::uint32_t hms_to_travel_time(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  if (hours == 0 && minutes == 0 && seconds == 0) return edx_eax_result(0.0);
  // Seconds go in first, then minutes and hours, each sum rounded to double: 1 hour, 2 minutes and
  // 3 seconds make 3 + 120 + 3600 = 3723.
  auto value = static_cast<double>(seconds);
  value = static_cast<double>(value + static_cast<long double>(wrapping_mul(minutes, 60)));
  value = static_cast<double>(value + static_cast<long double>(wrapping_mul(hours, 3600)));
  const long double scaled = static_cast<long double>(value) * rdf64(kTermFactor);
  // The scaled value is rounded to double before the division and the quotient once more after it;
  // merging the two steps could change the last bits.
  return edx_eax_result(static_cast<double>(static_cast<double>(scaled) /
                                            static_cast<long double>(rdf64(kTermDivisor))));
}

void world_travel_estimate() {
  const WorldSettings settings = kWorldSettings;
  for (std::uint32_t axis = 0; axis < kEstimateAxes; ++axis) {
    if (settings.cursor_cell(axis).get() != kNoCursorCell) continue;
    // Both results are cleared, so that no estimate of an earlier cursor point stays behind.
    settings.travel_estimate().set(0.0);
    settings.estimate_distance().set(0.0);
    return;
  }
  const WorldDatabase database = world_database();
  std::int32_t sum = 0;
  for (std::uint32_t axis = 0; axis < kEstimateAxes; ++axis) {
    // The cursor point is its offset plus 20 units for each cell: cell 4 with offset 7 lies at 87,
    // in the same units as the ship's position.
    const std::int32_t cursor = wrapping_add(settings.cursor_position(axis).get(),
                                             wrapping_mul(settings.cursor_cell(axis).get(), kCellWorldUnits));
    const std::int32_t difference = wrapping_sub(database.position(axis).get(), cursor);
    sum = wrapping_add(sum, wrapping_mul(difference, difference));
  }
  const long double distance = sqrt_by_library(sum);
  const long double scaled = distance * rdf64(kEstimateScale);
  // The database keeps these terms as seconds, minutes, hours and the settings keep theirs as
  // hours, minutes, seconds, so the indexes run down here and up in the next call.
  const long double here = call_hms_to_travel_time(database.place_term(2).get(),
                                                   database.place_term(1).get(),
                                                   database.place_term(0).get());
  const long double there = call_hms_to_travel_time(
      settings.cursor_term(0).get(), settings.cursor_term(1).get(), settings.cursor_term(2).get());
  // Within the place the ship is at, the estimate is the difference of the
  // two places' own terms; elsewhere both lie on the way.
  const long double terms = scaled == 0.0L ? (here > there ? here - there : there - here)
                                           : here + there;
  // With own terms of 5 here and 8 there, a scaled distance of 0 gives an estimate of 3, and one
  // of 100 gives 113.
  settings.travel_estimate().set(static_cast<double>(scaled + terms));
  settings.estimate_distance().set(static_cast<double>(distance));
}

void travel_time_breakdown() {
  const std::int32_t code = selected_drive_speed();
  const auto unit = [](std::uint32_t index) { return kWorldSettings.travel_time(index).address(); };
  // The call gets the guest addresses of the six calendar fields in the settings; they are read
  // back right after it, so the supply readings must follow it.
  game_call<GameFn::travel_time_from_speed_code>(kTravelState, code,
                                                 kWorldSettings.travel_estimate().get(), unit(0),
                                                 unit(1), unit(2), unit(3), unit(4), unit(5));
  const TravelTime time{rds32(unit(0)), rds32(unit(1)), rds32(unit(2)),
                        rds32(unit(3)), rds32(unit(4)), rds32(unit(5))};
  kWorldSettings.travel_comparison(0).set(static_cast<std::int32_t>(
      game_call_with_time<GameFn::travel_supply_left_1>(time, kTravelState, code)));
  kWorldSettings.travel_comparison(1).set(static_cast<std::int32_t>(
      game_call_with_time<GameFn::travel_supply_left_2>(time, kTravelState, code)));
  // The button's address is 0 while the button does not exist, and then there is nothing to mark.
  if (const std::uint32_t button = kSpeedUpButton.get(); button != 0)
    UiControl(button).add_flags(kControlRedraw);
}
