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
};

// Flags: redraw in the next pass and mark the rectangle dirty; covers what
// lies behind it; a dialog root (modal, and opaque).
inline constexpr std::uint32_t kControlRedraw = 0x0004;
inline constexpr std::uint32_t kControlOpaque = 0x2000;
inline constexpr std::uint32_t kDialogRootFlags = 0x2800;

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

// Handler kinds: a key, and once per pass of the dialog loop.
inline constexpr std::uint8_t kKeyHandler = 5;
inline constexpr std::uint8_t kPassHandler = 10;

// `UiStateFlags`: the byte of the screen root's flags (0x58AA44 + 20) whose
// bit kResortControls makes the next UI step sort the control table by layer.
inline constexpr std::uint32_t kUiStateFlags = 0x58AA59;
inline constexpr std::uint8_t kResortControls = 0x40;
