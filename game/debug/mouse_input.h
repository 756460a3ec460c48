// `MouseInput`: the view of the mouse that each interactive loop of the game
// owns and polls: presses and releases since the last poll, the position of
// the latest press or of the pointer, the buttons held, whether the cursor
// shows, and a double click timed against the game clock. Holding both
// buttons while polling opens the debug monitor.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class MouseInput : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // 1 while the cursor is shown.
  constexpr GuestField<std::uint8_t> cursor_visible() const { return field<std::uint8_t>(0); }
  // 1 when the last poll saw a press or a button held.
  constexpr GuestField<std::uint8_t> active() const { return field<std::uint8_t>(1); }
  constexpr GuestField<std::uint8_t> double_click() const { return field<std::uint8_t>(2); }
  // A first click was seen; the next one may complete a double click.
  constexpr GuestField<std::uint8_t> armed() const { return field<std::uint8_t>(3); }
  constexpr GuestField<std::uint8_t> set_up() const { return field<std::uint8_t>(5); }
  // Game-clock time of the last poll that saw a press or a button held.
  constexpr GuestField<std::uint32_t> click_time() const { return field<std::uint32_t>(8); }
  // In pixels.
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(16); }
  // The buttons-held word of the mouse layer (bit 0 left, bit 1 right), or 1
  // when a press was counted while it reads 0.
  constexpr GuestField<std::uint32_t> buttons() const { return field<std::uint32_t>(28); }
  // Counted by the last poll.
  constexpr GuestField<std::int32_t> left_presses() const { return field<std::int32_t>(32); }
  constexpr GuestField<std::int32_t> left_releases() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::int32_t> right_presses() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::int32_t> right_releases() const { return field<std::int32_t>(44); }
};

inline constexpr std::uint32_t kMouseInputBytes = 48;

// Game functions; each takes the record's guest address.
void mouse_input_init(std::uint32_t record);
void mouse_input_read(std::uint32_t record);
void mouse_input_flush_clicks(std::uint32_t record);
void mouse_wait_released(std::uint32_t record);
void mouse_input_apply(std::uint32_t record);
void mouse_input_show_cursor(std::uint32_t record);
void mouse_input_hide_cursor(std::uint32_t record);
