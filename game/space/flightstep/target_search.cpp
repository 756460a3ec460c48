/*
 * Walks the ship list in order and stops at the first acceptable candidate, so list order decides
 * and not the nearest or strongest ship. A fallback is gathered on the way for a ship that ends
 * the walk with no target. Whatever target results, old or new, is passed on to be selected.
 */
#include "game/space/flightstep/target_search.h"

#include "game/binding/game_function.h"
#include "game/space/flightstep/ship_approach.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The f32 distance limit of the game's data.
constexpr std::uint32_t kSearchDistance = 0x4F8FF8;

constexpr std::uint32_t kFewestShipsForFallback = 2;

bool takes_no_candidate(const ShipRecord& ship) {
  return (ship.flags().get() & kShipPassedOverByTargetSearch) != 0;
}

bool may_become_target(const ShipRecord& ship, const ShipRecord& candidate) {
  if (ship_not_attacked(candidate) || takes_no_candidate(ship)) return false;
  if (ship_distance(ship, candidate) > rdf32(kSearchDistance)) return false;
  return !out_of_sight(candidate);
}

// The difference must exceed the margin: against a target at 50, a candidate at 91 wins and one at
// 90 does not.
bool clearly_stronger(const ShipRecord& candidate, const ShipRecord& target) {
  return wrapping_sub(candidate.overall_condition().get(), target.overall_condition().get()) >
         kStrongerTargetMargin;
}

void select(const ShipRecord& target) {
  game_call<GameFn::ship_select>(target.scene_index().get());
}

}  // namespace

void ship_find_target(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipList list(kShipListPointer.get());
  const bool player = ship.kind().get() == kPlayerShipKind;
  std::uint32_t fallback = 0;
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord candidate(list.ship(i).get());
    const std::uint32_t target = ship.target().get();
    if (candidate.address() != 0 && candidate.address() != ship_address &&
        candidate.address() != target) {
      // Set before the suitability test, so the fallback may be out of range, out of sight or
      // spared.
      fallback = player ? candidate.address() : list.player().get();
      if (may_become_target(ship, candidate)) {
        if (target == 0 || clearly_stronger(candidate, ShipRecord(target))) {
          ship.target().set(candidate.address());
          break;
        }
      }
    }
    rt_poll_if_requested();
  }
  // Reached with an unchanged target too, which is then selected again.
  if (ship.target().get() != 0) {
    select(ShipRecord(ship.target().get()));
    return;
  }
  if (list.count().get() < kFewestShipsForFallback) return;
  ship.target().set(fallback);
  if (fallback != 0) select(ShipRecord(fallback));
}
