// The item of an element of a mode-7 panel, and what the panel routines
// share about the screen they run on.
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

inline ShipRecord mode7_player() { return ShipRecord(ShipList(kShipListPointer.get()).player().get()); }
