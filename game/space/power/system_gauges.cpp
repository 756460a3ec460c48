/*
 * Writes a system's value and target value to its gauge as percentages of the maximum, the current
 * one in second_value and the target in first_value. Both functions go through gauge_pct, which
 * takes the gauge's other field as its reference, so a result depends on what was last written
 * there.
 */
#include "game/space/power/system_gauges.h"

#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kCurrentPctScale = 0x4F865D;
constexpr std::uint32_t kTargetPctScale = 0x4F8665;

// `amount` over the maximum as a percentage; when it is within one unit of
// the system of `other` (and not equal), one point closer to it.
std::int32_t gauge_pct(const ShipSystem& system, std::int32_t amount, std::int32_t other,
                       std::uint32_t scale_address) {
  const long double scale = rdf64(scale_address);
  const std::int32_t maximum = system.maximum().get();
  const std::int32_t unit = scaled_ratio(1, maximum, scale);
  const std::int32_t pct = scaled_ratio(amount, maximum, scale);
  const std::int32_t difference = wrapping_sub(pct, other);
  // With a unit of 5 and the other percentage at 50, 47 becomes 48 and 53 becomes 52, but 55
  // stays, being a whole unit away.
  if (difference == 0 || wrapping_abs(difference) >= unit) return pct;
  return difference < 0 ? wrapping_add(pct, 1) : wrapping_sub(pct, 1);
}

}  // namespace

void gauge_set_current_pct(std::uint32_t system_address, std::uint32_t gauge_address) {
  const ShipSystem system(system_address);
  const GaugeItem gauge(gauge_address);
  gauge.second_value().set(
      gauge_pct(system, system.value().get(), gauge.first_value().get(), kCurrentPctScale));
}

void gauge_set_target_pct(std::uint32_t system_address, std::uint32_t gauge_address) {
  const ShipSystem system(system_address);
  const GaugeItem gauge(gauge_address);
  gauge.first_value().set(
      gauge_pct(system, system.value2().get(), gauge.second_value().get(), kTargetPctScale));
}
