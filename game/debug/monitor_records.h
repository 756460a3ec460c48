// The debug monitor's globals and records besides its windows: the state,
// the text arena's blocks, the menu items, what its drawers read of an entry
// and of its mouse record, and the table of characters it draws with.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `MonitorState`, 0 while the monitor is not set up: every monitor routine
// then does nothing or answers 0.
inline constexpr std::uint32_t kMonitorStatePointer = 0x60FC58;
// The `ListNode` list of the top-level menus, in menu-bar order.
inline constexpr std::uint32_t kMonitorMenus = 0x60FC64;
// 1 while the monitor's run loop runs; the game's mouse read enters the
// monitor only while it is 0.
inline constexpr GuestField<std::uint32_t> kMonitorRunning{0x60FC6C};
// The item of the frame-flush module's empty command, kept at set-up.
inline constexpr std::uint32_t kMonitorFlushCommandItem = 0x60FC68;
// Where the next minimized window's bar goes.
inline constexpr std::uint32_t kMinimizedBarColumn = 0x60FCA0;
inline constexpr std::uint32_t kMinimizedBarRow = 0x60FCA4;
// The address of the monitor's own `MouseInput` record (game data).
inline constexpr std::uint32_t kMonitorMouseRecordPointer = 0x50336C;
// The attribute byte that the cell writers give every cell they write.
inline constexpr std::uint32_t kMonitorDrawingAttribute = 0x503370;

inline constexpr std::uint8_t kNormalVideo = 0x07;
inline constexpr std::uint8_t kReverseVideo = 0x70;

// A text cell under the mouse: column = x / 8, row = y / 19.
inline constexpr std::int32_t kMousePixelsPerColumn = 8;
inline constexpr std::int32_t kMousePixelsPerRow = 19;

// The monitor's characters (game data), one byte for each role.
namespace monitor_glyph {
// Two sets of frame characters, each the four corners, two other roles,
// then the horizontal and the vertical line: one for the windows that the
// window drawer draws whole, one for the drop-down menus and the frames of
// the other windows.
inline constexpr std::uint32_t kWholeWindowFrame = 0x503374;
inline constexpr std::uint32_t kFrame = 0x503388;
inline constexpr std::uint32_t kFrameTopLeft = 0;
inline constexpr std::uint32_t kFrameBottomLeft = 1;
inline constexpr std::uint32_t kFrameTopRight = 2;
inline constexpr std::uint32_t kFrameBottomRight = 3;
inline constexpr std::uint32_t kFrameHorizontal = 6;
inline constexpr std::uint32_t kFrameVertical = 7;

inline constexpr std::uint32_t kTopLeft = kFrame + kFrameTopLeft;
inline constexpr std::uint32_t kBottomLeft = kFrame + kFrameBottomLeft;
inline constexpr std::uint32_t kTopRight = kFrame + kFrameTopRight;
inline constexpr std::uint32_t kBottomRight = kFrame + kFrameBottomRight;
inline constexpr std::uint32_t kRightBracket = 0x50338C;  // also a separator's left end
inline constexpr std::uint32_t kLeftBracket = 0x50338D;   // also a separator's right end
inline constexpr std::uint32_t kHorizontal = kFrame + kFrameHorizontal;
inline constexpr std::uint32_t kVertical = kFrame + kFrameVertical;
inline constexpr std::uint32_t kSecondButton = 0x503390;
inline constexpr std::uint32_t kFirstButton = 0x503391;
inline constexpr std::uint32_t kCloseBox = 0x503392;
inline constexpr std::uint32_t kResizeGrip = 0x503393;
// Scroll bars.
inline constexpr std::uint32_t kUpArrow = 0x503394;
inline constexpr std::uint32_t kDownArrow = 0x503395;
inline constexpr std::uint32_t kRightArrow = 0x503396;
inline constexpr std::uint32_t kLeftArrow = 0x503397;
inline constexpr std::uint32_t kThumb = 0x503398;
inline constexpr std::uint32_t kTrack = 0x503399;
}  // namespace monitor_glyph

// `MonitorState` (8 bytes).
class MonitorState : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  // `ListNode` list of `MonitorWindow`s, bottom-most first.
  constexpr GuestField<std::uint32_t> windows() const { return field<std::uint32_t>(0); }
  // `ListNode` list of `MonitorArenaBlock`s, newest first.
  constexpr GuestField<std::uint32_t> arena() const { return field<std::uint32_t>(4); }
};

// `MonitorArenaBlock` (12 bytes) and its buffer of kBufferBytes.
class MonitorArenaBlock : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  static constexpr std::uint32_t kBufferBytes = 1024;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> bytes_left() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> next_free() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> buffer() const { return field<std::uint32_t>(8); }
};

// `MonitorMenuItem` (32 bytes): a top-level menu, an item of a menu, or a
// separator (a name that begins with '-').
class MonitorMenuItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 32;
  static constexpr std::uint32_t kNameBytes = 20;
  static constexpr char kSeparatorMark = '-';
  using GuestRecord::GuestRecord;

  constexpr std::uint32_t name() const { return address(); }
  constexpr GuestField<std::uint32_t> name_length() const { return field<std::uint32_t>(20); }
  // Guest code address of its command, 0 for none.
  constexpr GuestField<std::uint32_t> handler() const { return field<std::uint32_t>(24); }
  // `ListNode` list of a menu's items.
  constexpr GuestField<std::uint32_t> items() const { return field<std::uint32_t>(28); }
};

// `MonitorEntry` (84 bytes, from `mem_alloc`): a label and a text at a
// column and row of its window's content; bound to a guest address it shows
// a watched value, with a button code it is a button of a box.
class MonitorEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 84;
  static constexpr std::uint32_t kLabelBytes = 28;
  static constexpr std::uint32_t kLongestLabel = 17;
  static constexpr std::uint32_t kFormatBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> column() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> row() const { return field<std::int32_t>(4); }
  // The number of text characters asked for.
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(8); }
  // The value text (from the monitor's arena), 0 for none, and its size.
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::int32_t> capacity() const { return field<std::int32_t>(16); }
  constexpr std::uint32_t label() const { return address() + 20; }
  // Label length + 1, 0 without a label: the value starts this far right.
  constexpr GuestField<std::int32_t> label_width() const { return field<std::int32_t>(48); }
  // What it watches: a type code and a guest address (0: not bound), and
  // the flag table of a flag set.
  constexpr GuestField<std::int32_t> type() const { return field<std::int32_t>(52); }
  constexpr GuestField<std::uint32_t> watched() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> flag_table() const { return field<std::uint32_t>(60); }
  // Non-zero: the text is not offered for editing.
  constexpr GuestField<std::uint8_t> read_only() const { return field<std::uint8_t>(64); }
  constexpr GuestField<std::int32_t> button() const { return field<std::int32_t>(68); }
  // The printf format of the watched value.
  constexpr std::uint32_t format() const { return address() + 72; }
};

// The codes of a box's buttons.
inline constexpr std::int32_t kConfirmButton = 1;
inline constexpr std::int32_t kCancelButton = 2;

// What the monitor reads of its `MouseInput` record.
class MonitorMouse : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  // The record that the word at kMonitorMouseRecordPointer names.
  static MonitorMouse current();

  // Set when the last read saw a press or a held button.
  constexpr GuestField<std::uint8_t> activity() const { return field<std::uint8_t>(1); }
  constexpr GuestField<std::uint8_t> double_click() const { return field<std::uint8_t>(2); }
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::uint32_t> buttons_held() const { return field<std::uint32_t>(28); }
  std::int32_t column() const { return x().get() / kMousePixelsPerColumn; }
  std::int32_t row() const { return y().get() / kMousePixelsPerRow; }
};

inline MonitorMouse MonitorMouse::current() {
  return MonitorMouse(guest_read<std::uint32_t>(kMonitorMouseRecordPointer));
}

inline MonitorState monitor_state() {
  return MonitorState(guest_read<std::uint32_t>(kMonitorStatePointer));
}
inline bool monitor_set_up() { return guest_read<std::uint32_t>(kMonitorStatePointer) != 0; }
