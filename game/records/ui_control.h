// The base record of every control and sprite, `UiControl`, the handler
// entry that a control's handler array holds, the saved background of a
// control, and the globals of the control tree: the control table in layer
// order, its count and the screen root at the top of the tree, whose flag
// byte holds the bit that says the table must be sorted again.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `UiControl` (56 bytes, the caller's memory; larger records such as buttons
// and sprites begin with it).
class UiControl : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 56;
  using GuestRecord::GuestRecord;

  // The tree's links: the parent (0 for a root), the sibling created after
  // it, the sibling created before it, and the newest child.
  constexpr GuestField<std::uint32_t> parent() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> previous() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> last_child() const { return field<std::uint32_t>(12); }
  // Ordering key: smaller values lie in front.
  constexpr GuestField<std::int32_t> layer() const { return field<std::int32_t>(16); }
  // The bits below; the upper 16 stay 0.
  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(20); }
  // The placement: x0, y0, x1, y1 as 16-bit words relative to the parent's
  // left and top (absolute for a root), inclusive.
  constexpr std::uint32_t placement() const { return address() + 24; }
  // The absolute rectangle: x0, y0, x1, y1 as 16-bit words, inclusive, in
  // frame pixels.
  constexpr std::uint32_t absolute_rectangle() const { return address() + 32; }
  constexpr GuestField<std::int16_t> left() const { return field<std::int16_t>(32); }
  constexpr GuestField<std::int16_t> top() const { return field<std::int16_t>(34); }
  constexpr GuestField<std::int16_t> right() const { return field<std::int16_t>(36); }
  constexpr GuestField<std::int16_t> bottom() const { return field<std::int16_t>(38); }
  // The handler entries: their number, bit k set for every kind k present,
  // and the array (0 when there is none).
  constexpr GuestField<std::int32_t> handler_count() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::uint32_t> kind_mask() const { return field<std::uint32_t>(44); }
  constexpr GuestField<std::uint32_t> handlers() const { return field<std::uint32_t>(48); }
  // The control's SavedBackground, 0 when none.
  constexpr GuestField<std::uint32_t> background() const { return field<std::uint32_t>(52); }

  bool has(std::uint32_t flag) const { return (flags().get() & flag) != 0; }
  void add_flags(std::uint32_t bits) const { flags().set(flags().get() | bits); }
  void clear_flags(std::uint32_t bits) const { flags().set(flags().get() & ~bits); }
};

// A push button (76 bytes) begins with a `UiControl`; its three values (the
// pictures) follow at +56, +60 and +64.
inline constexpr std::uint32_t kButtonBytes = 76;

// Flags.
// The pointer is over the control.
inline constexpr std::uint32_t kControlHover = 0x0001;
// Redraw in the next pass, without dirty marking of its own.
inline constexpr std::uint32_t kControlRedrawOnly = 0x0002;
// Redraw in the next pass and mark the rectangle dirty.
inline constexpr std::uint32_t kControlRedraw = 0x0004;
// Paint the saved background back before the next draw.
inline constexpr std::uint32_t kControlErase = 0x0008;
// The area changed: invalidate it and take a new saved background.
inline constexpr std::uint32_t kControlMoved = 0x0010;
// Release the saved background once it has been painted back.
inline constexpr std::uint32_t kControlReleaseBackground = 0x0020;
// The control keeps a saved background.
inline constexpr std::uint32_t kControlKeepsBackground = 0x0100;
// Not drawn, not invalidated, no new background; events still reach it.
inline constexpr std::uint32_t kControlHidden = 0x0200;
// The layer guard of invalidation: between a guarded and an unguarded
// control an invalidation reaches only one in front or at the same layer,
// and two guarded controls never invalidate each other.
inline constexpr std::uint32_t kControlLayerGuard = 0x0400;
// A dialog root: events other than draws and kind 9 stay in its subtree.
inline constexpr std::uint32_t kControlDialogRoot = 0x0800;
// Inactive (a button shown disabled): only draw events reach its handlers,
// and none its children.
inline constexpr std::uint32_t kControlDisabled = 0x1000;
// Covers everything behind it inside its rectangle.
inline constexpr std::uint32_t kControlOpaque = 0x2000;
// A dialog root (modal, and opaque).
inline constexpr std::uint32_t kDialogRootFlags = 0x2800;
// Dialog roots lie in front of every other control.
inline constexpr std::int32_t kDialogRootLayer = -2000;
// What the end of a redraw pass keeps of a control's low flag byte.
inline constexpr std::uint32_t kControlPassMask = 0xFFFFFFC1;

// `UiHandler` (20 bytes): one entry of a control's handler array. The
// routine is a guest code address; the caller value is handed to it.
class UiHandler : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(0); }
  // Unique over the whole run, given by `control_add_handler`.
  constexpr GuestField<std::uint32_t> id() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> caller_value() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> routine() const { return field<std::uint32_t>(16); }
};

// Handler and event kinds: the mouse button held (on every pass of the
// dialog loop), no button held (likewise), the left button pressed over the
// control (a mouse event; also Enter), released, a key, the pointer entered
// and left, the redraw of a control marked for it, a kind the loop never
// sends, once per pass of the dialog loop, the right button pressed and
// released.
inline constexpr std::uint8_t kMouseHeldHandler = 1;
inline constexpr std::uint8_t kMouseFreeHandler = 2;
inline constexpr std::uint8_t kMouseEventHandler = 3;
inline constexpr std::uint8_t kReleaseHandler = 4;
inline constexpr std::uint8_t kKeyHandler = 5;
inline constexpr std::uint8_t kEnterHandler = 6;
inline constexpr std::uint8_t kLeaveHandler = 7;
inline constexpr std::uint8_t kDrawHandler = 8;
inline constexpr std::uint8_t kBroadcastHandler = 9;
inline constexpr std::uint8_t kPassHandler = 10;
inline constexpr std::uint8_t kRightPressHandler = 11;
inline constexpr std::uint8_t kRightReleaseHandler = 12;

// The event record handed to a handler: for a key its first byte is the
// character code; a mouse event holds the pointer in frame pixels.
class UiEvent : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> key() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::int32_t> mouse_x() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> mouse_y() const { return field<std::int32_t>(16); }
};

// Handler results: 0 or more ends the modal dialog with that value; -1 goes
// on; -2 the event was consumed (the dispatch's answer in mode 0 when no
// handler ran); -3 closes the dialog without a result; -4 repeats the press;
// -5 drops the queued presses.
inline constexpr std::int32_t kEventPassesOn = -1;
inline constexpr std::int32_t kEventConsumed = -2;
inline constexpr std::int32_t kEventClose = -3;
inline constexpr std::int32_t kEventRepeatPress = -4;
inline constexpr std::int32_t kEventDropPresses = -5;

// `SavedBackground`: the frame pixels under a control, to paint back when it
// moves or goes.
class SavedBackground : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 12;
  using GuestRecord::GuestRecord;

  // At least width x height + 15 bytes.
  constexpr GuestField<std::uint32_t> capacity() const { return field<std::uint32_t>(0); }
  // The position rectangle that `restore_control_background` takes.
  constexpr std::uint32_t position() const { return address() + 4; }
  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(6); }
  constexpr GuestField<std::int16_t> width() const { return field<std::int16_t>(8); }
  constexpr GuestField<std::int16_t> height() const { return field<std::int16_t>(10); }
  constexpr std::uint32_t pixels() const { return address() + kHeaderBytes; }
};

// The control table: every live control, back-most first after a redraw.
inline constexpr std::uint32_t kControlCount = 0x58A640;
inline constexpr std::uint32_t kControlTable = 0x58A644;
inline constexpr std::uint32_t kControlTableCapacity = 256;

// The screen root, right after the table: rectangle 0,0 to 639,479, layer
// -100, the parent of dialog roots and sprites.
inline constexpr std::uint32_t kScreenRoot = 0x58AA44;

// `UiStateFlags`: the byte of the screen root's flags (0x58AA44 + 20) whose
// bit kResortControls makes the next UI step sort the control table by layer.
inline constexpr std::uint32_t kUiStateFlags = 0x58AA59;
inline constexpr std::uint8_t kResortControls = 0x40;
