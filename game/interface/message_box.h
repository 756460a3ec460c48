// The message box: a text with a speaker portrait and a row of labelled
// buttons; the dialog loop on it answers the index of the pressed button.
#pragma once

#include <cstdint>

#include "runtime/machine/function_table.h"
#include "game/interface/dialog_root.h"

// `MessageBox` (332 bytes, the caller's memory); the portrait sprite lives
// inside it.
class MessageBox : public UiDialog {
 public:
  static constexpr std::uint32_t kMessageBoxBytes = 332;
  using UiDialog::UiDialog;

  constexpr GuestField<std::uint32_t> voice() const { return field<std::uint32_t>(324); }
  // The text's wrapped lines.
  constexpr GuestField<std::uint32_t> lines() const { return field<std::uint32_t>(328); }
};

// The button icons of the interface bundle, and the label group's padding
// beyond the label's own width (before half the dialog's unit is added).
inline constexpr std::int32_t kButtonIconHighlighted = 9;
inline constexpr std::int32_t kButtonIconNormal = 10;
inline constexpr std::int32_t kButtonGroupPadding = 33;

// What the message box and the list dialog build alike once the dialog's
// font is selected: the margins, the text wrapped into `lines`, the framed
// panel around the text and a row of equal buttons under it (one for each
// label of the null-ended array, ending the dialog with its index), the box
// at the panel's left edge (drawn as a portrait frame when `portrait`), and
// the placement on the screen. A control that cannot be allocated ends the
// game in the name of `owner`.
void build_labelled_text_panel(const UiDialog& dialog, GuestField<std::uint32_t> lines,
                               std::int32_t x, std::int32_t y, std::uint32_t text,
                               std::uint32_t labels, bool portrait, GameFn owner);

// Game functions (arguments and results as the guest sees them).

// Builds the box at (x, y), moved left and up where it would leave the
// screen, with one button for each label of the null-ended array, and
// starts the voice; answers the box.
std::uint32_t open_message_box(std::uint32_t box, std::int32_t x, std::int32_t y,
                               std::uint32_t text, std::uint32_t labels, std::int32_t portrait,
                               std::uint32_t voice);
// Takes the box down; answers the record, which is the caller's to free.
std::uint32_t close_message_box(std::uint32_t box);

// A button's handler of the pointer entering and leaving and of its redraw:
// the icon and the entry's label centred in the button, in the highlight
// font while the pointer is over it; answers -1.
std::int32_t draw_message_box_button(std::uint32_t button, std::uint32_t entry,
                                     std::uint32_t event);
