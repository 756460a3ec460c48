// What the code of the running mode-7 screen asks of its records: the item
// of a panel element, the view shown, the player's ship and whether a ship
// is still in action.
#pragma once

#include <cstdint>

#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

inline std::uint32_t mode7_item(std::uint32_t view, std::uint32_t element) {
  return panel_element(Mode7Screen(kMode7ScreenPointer.get()).panel(view), element).item().get();
}

// The mode-7 screen shows view `view` now.
inline bool mode7_shows_view(std::int32_t view) {
  return SpaceFrameState::current_view.get() == view &&
         kCurrentSpaceScreen.get() == kMode7SpaceScreen;
}

// The ship is there and has neither been destroyed nor removed.
inline bool ship_in_action(const ShipRecord& ship) {
  return ship.address() != 0 && (ship.flags().get() & kShipDestroyed) == 0 &&
         ship.removed().get() == 0;
}

inline ShipRecord mode7_player() {
  return ShipRecord(ShipList(kShipListPointer.get()).player().get());
}
