/*
 * Stores a one-time reading of a system in a gauge: both entry points pass the address of their
 * factor to one helper, and nothing here keeps the two stored values in step with the system
 * afterwards.
 */
#include "game/space/screen7/gauge_binding.h"

#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "runtime/machine/guest_memory.h"

namespace {

// f64 factors of the game's data.
constexpr std::uint32_t kBeamGaugeFactor = 0x4FBF26;
constexpr std::uint32_t kLauncherGaugeFactor = 0x4FBCE8;

void bind_gauge(std::uint32_t gauge_address, std::int32_t index, std::uint32_t factor) {
  const ShipSystem system =
      ShipSystemSet(kPlayerShipSystemsPointer.get()).system(static_cast<std::uint32_t>(index));
  const std::int32_t value =
      scaled_ratio(system.value().get(), system.maximum().get(), rdf64(factor));
  const GaugeItem gauge(gauge_address);
  gauge.first_value().set(value);
  gauge.second_value().set(value);
  // The record's address is kept, not the index, so the gauge still names this record if the
  // player's systems pointer changes.
  gauge.system().set(system.address());
}

}  // namespace

void gauge_bind_system(std::uint32_t gauge, std::int32_t system) {
  bind_gauge(gauge, system, kBeamGaugeFactor);
}

void gauge_bind_system_alt(std::uint32_t gauge, std::int32_t system) {
  bind_gauge(gauge, system, kLauncherGaugeFactor);
}
