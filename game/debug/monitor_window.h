// `MonitorWindow`: a text window of the debug monitor (88 bytes, from
// `mem_alloc`). Its frame runs from column x to x + w and from row y to
// y + h; the windows lie in one list, bottom-most first.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kMonitorWindowActive = 52;     // i32: the top-most window
inline constexpr std::uint32_t kMonitorWindowMinimized = 60;  // byte

// What a window shows inside its frame.
enum class MonitorWindowKind : std::uint8_t {
  entries = 0,  // frame with close box and buttons, its entries as content
  whole = 1,    // drawn whole by the window drawer (the boxes)
  console = 2,  // frame without close box, the console page as content
};

class MonitorWindow : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 88;
  // Room for the title and its NUL.
  static constexpr std::uint32_t kTitleBytes = 21;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> w() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> h() const { return field<std::int32_t>(12); }
  // Where its bar stands while minimized, and the length of the bar's text.
  constexpr GuestField<std::int32_t> bar_column() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> bar_row() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> bar_length() const { return field<std::int32_t>(24); }
  // The first content column and row shown.
  constexpr GuestField<std::int32_t> column_offset() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int32_t> row_offset() const { return field<std::int32_t>(32); }
  // Scroll positions in percent and the thumbs' places on their bars.
  constexpr GuestField<std::int32_t> horizontal_percent() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::int32_t> vertical_percent() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::int32_t> horizontal_thumb() const { return field<std::int32_t>(44); }
  constexpr GuestField<std::int32_t> vertical_thumb() const { return field<std::int32_t>(48); }
  constexpr GuestField<std::int32_t> active() const {
    return field<std::int32_t>(kMonitorWindowActive);
  }
  constexpr GuestField<std::uint8_t> minimized() const {
    return field<std::uint8_t>(kMonitorWindowMinimized);
  }
  constexpr GuestField<std::uint8_t> edited() const { return field<std::uint8_t>(61); }
  constexpr GuestField<MonitorWindowKind> kind() const { return field<MonitorWindowKind>(62); }
  constexpr std::uint32_t title() const { return address() + 63; }
  // The `ListNode` list of its `MonitorEntry` records.
  constexpr GuestField<std::uint32_t> entries() const { return field<std::uint32_t>(84); }

  // Content rows count like the window's own: row 0 lies on the top frame
  // line, so the view holds the rows inside the frame, from the row offset
  // + 1 to the row offset + h - 1.
  bool shows_content_row(std::int32_t row) const {
    const std::int32_t in_view = row - row_offset().get();
    return in_view >= 1 && in_view < h().get();
  }
};
