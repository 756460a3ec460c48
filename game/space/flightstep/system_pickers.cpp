#include "game/space/flightstep/system_pickers.h"

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kWeakestFormat = 0x4F8F93;
constexpr std::uint32_t kStrongestFormat = 0x4F8FB3;

constexpr std::int32_t kWeakestStart = 9999;
constexpr std::int32_t kStrongestStart = 0;
constexpr std::uint32_t kPlayerSystemsLooked = 8;
constexpr std::uint32_t kOtherSystemsLooked = 2;
constexpr std::int32_t kNoSystem = -1;

std::uint32_t systems_looked_at(const ShipSystemSet& set) {
  return set.address() == kPlayerShipSystemsPointer.get() ? kPlayerSystemsLooked
                                                          : kOtherSystemsLooked;
}

// The index of the system looked at whose value beats `start` and every
// value before it (the earlier on ties); kNoSystem when none beats `start`.
template <typename Beats>
std::int32_t best_system(const ShipSystemSet& set, std::int32_t start, Beats beats) {
  std::int32_t best = kNoSystem;
  std::int32_t best_value = start;
  for (std::uint32_t i = 0; i < systems_looked_at(set); ++i) {
    const std::int32_t value = set.system(i).value().get();
    if (beats(value, best_value)) {
      best_value = value;
      best = static_cast<std::int32_t>(i);
    }
    rt_poll_if_requested();
  }
  return best;
}

// The address of system `index` of the set, wrapping as the game's pointer
// arithmetic does for index -1.
std::uint32_t system_address(const ShipSystemSet& set, std::int32_t index) {
  return set.systems().get() + ShipSystem::kBytes * static_cast<std::uint32_t>(index);
}

}  // namespace

std::int32_t ship_weakest_system_index(std::uint32_t set_address) {
  if (set_address == 0) return kNoSystem;
  const ShipSystemSet set(set_address);
  const std::int32_t best = best_system(
      set, kWeakestStart, [](std::int32_t value, std::int32_t lowest) { return value < lowest; });
  game_call<GameFn::debug_printf>(kWeakestFormat, set_address, system_address(set, best));
  return best;
}

std::int32_t ship_strongest_system_index(std::uint32_t set_address) {
  if (set_address == 0) return kNoSystem;
  const ShipSystemSet set(set_address);
  const std::int32_t best =
      best_system(set, kStrongestStart,
                  [](std::int32_t value, std::int32_t highest) { return value > highest; });
  if (best == kNoSystem) return 0;
  game_call<GameFn::debug_printf>(kStrongestFormat, set_address, system_address(set, best));
  return best;
}
