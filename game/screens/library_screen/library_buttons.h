// The library screen's scroll buttons shown enabled or disabled (either way
// the button is drawn again), and when the page can scroll.
#pragma once

#include <cstdint>

#include "game/records/ui_control.h"
#include "game/records/library_records.h"
#include "runtime/machine/guest_record.h"

inline void set_library_button(GuestField<std::uint32_t> button, bool enabled) {
  const UiControl control(button.get());
  if (enabled)
    control.clear_flags(kControlDisabled);
  else
    control.add_flags(kControlDisabled);
  control.add_flags(kControlRedraw);
}

// Lines lie above the first one shown.
inline bool library_page_scrolls_up(const LibraryState& state) {
  return state.page_scroll().get() > 0;
}
// The page scrolls down until one line past a full page lies above it.
inline bool library_page_scrolls_down(const LibraryState& state) {
  return state.page_scroll().get() <=
         state.body_line_count().get() - state.body_lines_per_page().get();
}
