// The menu dialog: a framed panel with a column of one-line entries at a
// screen position its caller chooses. The entry under the pointer shows in
// the highlight font; a press on an entry ends the dialog with its value,
// Escape or a press anywhere else with -3.
#pragma once

#include <cstdint>

#include "game/interface/dialog_root.h"

// `MenuEntry` (8 bytes, an array of the caller's): the text and the value
// the dialog ends with when the entry is chosen.
class MenuEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> value() const { return field<std::uint32_t>(4); }
};

// `UiMenuDialog` (144 bytes, the caller's memory).
class UiMenuDialog : public UiDialog {
 public:
  static constexpr std::uint32_t kMenuBytes = 144;
  using UiDialog::UiDialog;

  constexpr GuestField<std::int32_t> entry_count() const { return field<std::int32_t>(132); }
  // The dialog's own copy of the entry array.
  constexpr GuestField<std::uint32_t> entries() const { return field<std::uint32_t>(136); }
  // The screen-sized control behind the entries that catches every other
  // press.
  constexpr GuestField<std::uint32_t> outside_press() const { return field<std::uint32_t>(140); }
};

// The outside-press control's layer: behind the rows, in front of the
// scene.
inline constexpr std::int32_t kMenuOutsideLayer = 10;
inline constexpr std::int32_t kMenuEscapeKey = 27;

// Game functions (arguments and results as the guest sees them).

// Builds the menu with its top-left corner at (x, y), moved left and up
// where it would leave the screen; answers the dialog.
std::uint32_t open_menu_dialog(std::uint32_t dialog, std::int32_t x, std::int32_t y,
                               std::uint32_t entries, std::int32_t number);
// Takes the menu down; answers the dialog, which is the caller's to free.
std::uint32_t close_menu_dialog(std::uint32_t dialog);
// A row's handler of the pointer entering and leaving and of its redraw;
// answers -1.
std::int32_t menu_item_draw(std::uint32_t row, std::uint32_t entry, std::uint32_t event);
// A row's press handler: waits for the release of a held button and
// answers the row's value.
std::int32_t menu_item_choose(std::uint32_t row, std::uint32_t entry, std::uint32_t event);
// The root's key handler (-3 for Escape, -2 for any other key) and the
// outside-press control's press handler (-3).
std::int32_t menu_cancel(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
