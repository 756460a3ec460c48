// View 4 of the mode-7 screen, the page of the display list and of the
// player's AI control toggle: whether it is shown, the items of its panel
// elements and the pictures of the screen's bundle.
#pragma once

#include <cstdint>

#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kDisplayView = 4;

inline bool display_view_shown() {
  return kCurrentSpaceScreen.get() == kMode7SpaceScreen &&
         SpaceFrameState::current_view.get() == static_cast<std::int32_t>(kDisplayView);
}

// The item of element `index` of the view's panel.
inline std::uint32_t display_view_item(std::uint32_t index) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  return panel_element(screen.panel(kDisplayView), index).item().get();
}

// Picture `index` of the mode-7 screen's bundle; 0, which draws nothing,
// for one the bundle does not hold.
inline std::uint32_t mode7_picture(std::uint32_t index) {
  return bundle_table_bitmap(kPanelBitmapBundle.get(),
                             Mode7Screen(kMode7ScreenPointer.get()).bitmap_items().get(), index);
}
