// The list dialog: a text in a framed panel with a row of equal labelled
// buttons under it; the dialog loop on it answers the index of the pressed
// button. It is built like the message box, with an empty box where the
// message box shows its portrait, and has no voice and no key handler.
#pragma once

#include <cstdint>

#include "game/interface/dialog_root.h"

// `ListDialog` (136 bytes, the caller's memory).
class ListDialog : public UiDialog {
 public:
  static constexpr std::uint32_t kListDialogBytes = 136;
  using UiDialog::UiDialog;

  // The text's wrapped lines.
  constexpr GuestField<std::uint32_t> lines() const { return field<std::uint32_t>(132); }
};

// Game functions (arguments and results as the guest sees them).

// Builds the dialog at (x, y), moved left and up where it would leave the
// screen, with one button for each label of the null-ended array (none for
// an empty array); answers the dialog.
std::uint32_t open_list_dialog(std::uint32_t dialog, std::int32_t x, std::int32_t y,
                               std::uint32_t text, std::uint32_t labels);
// Takes the dialog down; answers the record, which is the caller's to free.
std::uint32_t close_list_dialog(std::uint32_t dialog);
