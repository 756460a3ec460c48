// The base record of every control and sprite, `UiControl`, the handler
// entry that a control's handler array holds, and the UI state byte that
// says the control table must be sorted again.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `UiControl` (56 bytes, the caller's memory; larger records such as buttons
// and sprites begin with it).
class UiControl : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 56;
  using GuestRecord::GuestRecord;

  // Ordering key: smaller values lie in front.
  constexpr GuestField<std::int32_t> layer() const { return field<std::int32_t>(16); }
  // The bits below; the upper 16 stay 0.
  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(20); }
  // The absolute rectangle: x0, y0, x1, y1 as 16-bit words, inclusive, in
  // frame pixels.
  constexpr std::uint32_t absolute_rectangle() const { return address() + 32; }
  constexpr GuestField<std::int16_t> left() const { return field<std::int16_t>(32); }
  constexpr GuestField<std::int16_t> top() const { return field<std::int16_t>(34); }
  constexpr GuestField<std::int16_t> right() const { return field<std::int16_t>(36); }
  constexpr GuestField<std::int16_t> bottom() const { return field<std::int16_t>(38); }

  void add_flags(std::uint32_t bits) const { flags().set(flags().get() | bits); }
};

// A push button (76 bytes) begins with a `UiControl`; its three values (the
// pictures) follow at +56, +60 and +64.
inline constexpr std::uint32_t kButtonBytes = 76;

// Flags: redraw in the next pass and mark the rectangle dirty; covers what
// lies behind it; a dialog root (modal, and opaque).
inline constexpr std::uint32_t kControlRedraw = 0x0004;
inline constexpr std::uint32_t kControlOpaque = 0x2000;
inline constexpr std::uint32_t kDialogRootFlags = 0x2800;
// Set at creation on controls of the game menu: 0x400 on those it draws
// itself, 0x404 on its panel, 0x1000 on a button shown disabled.
inline constexpr std::uint32_t kControlSelfDrawn = 0x0400;
inline constexpr std::uint32_t kControlDisabled = 0x1000;

// `UiHandler` (20 bytes): one entry of a control's handler array. The
// routine is a guest code address; the caller value is handed to it.
class UiHandler : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint32_t> caller_value() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> routine() const { return field<std::uint32_t>(16); }
};

// Handler kinds: the mouse button held (on every pass of the dialog loop),
// a mouse event on the control, a key, the redraw of a control marked for
// it, and once per pass of the dialog loop.
inline constexpr std::uint8_t kMouseHeldHandler = 1;
inline constexpr std::uint8_t kMouseEventHandler = 3;
inline constexpr std::uint8_t kKeyHandler = 5;
inline constexpr std::uint8_t kDrawHandler = 8;
inline constexpr std::uint8_t kPassHandler = 10;

// The event record handed to a handler: for a key its first byte is the
// character code; a mouse event holds the pointer in frame pixels.
class UiEvent : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> key() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::int32_t> mouse_x() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> mouse_y() const { return field<std::int32_t>(16); }
};

// Handler results: 0 or more ends the modal dialog with that value; these
// two do not.
inline constexpr std::int32_t kEventPassesOn = -1;
inline constexpr std::int32_t kEventConsumed = -2;

// `UiStateFlags`: the byte of the screen root's flags (0x58AA44 + 20) whose
// bit kResortControls makes the next UI step sort the control table by layer.
inline constexpr std::uint32_t kUiStateFlags = 0x58AA59;
inline constexpr std::uint8_t kResortControls = 0x40;
