// The push button: a control with a normal, a pressed and an inactive
// picture, drawn by its draw entry, pressed by its press entry (which shows
// the pressed picture at once, waits a tenth of a second and calls back), and
// pushing the cursor stack while the pointer is over it.
#pragma once

#include <cstdint>

#include "game/records/ui_control.h"

// `UiButton` (kButtonBytes, the caller's memory).
class UiButton : public UiControl {
 public:
  using UiControl::UiControl;

  // Bitmaps, or 0 for none.
  constexpr GuestField<std::uint32_t> normal_picture() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> pressed_picture() const { return field<std::uint32_t>(60); }
  constexpr GuestField<std::uint32_t> inactive_picture() const { return field<std::uint32_t>(64); }
  // 1 while the press entry runs.
  constexpr GuestField<std::uint32_t> pressed() const { return field<std::uint32_t>(68); }
  // The cursor stack's depth when the button was made.
  constexpr GuestField<std::int32_t> cursor_depth() const { return field<std::int32_t>(72); }
};

// Arguments of the cursor stack's `push_pop_cursor`: ask for the depth, pop
// one level, push one.
inline constexpr std::int32_t kCursorDepthQuery = -1;
inline constexpr std::int32_t kCursorPop = 0;
inline constexpr std::int32_t kCursorPush = 1;

std::uint32_t create_button(std::uint32_t button, std::uint32_t parent, std::int32_t rx0,
                            std::int32_t ry0, std::int32_t rx1, std::int32_t ry1,
                            std::uint32_t normal, std::uint32_t pressed, std::uint32_t inactive,
                            std::uint32_t on_click);

// The three entries' routines, called as (button, entry, event).
std::int32_t button_draw(std::uint32_t button, std::uint32_t entry, std::uint32_t event);
std::int32_t button_press(std::uint32_t button, std::uint32_t entry, std::uint32_t event);
std::int32_t button_hover(std::uint32_t button, std::uint32_t entry, std::uint32_t event);
