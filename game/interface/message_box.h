// The message box: a text with a speaker portrait and a row of labelled
// buttons; the dialog loop on it answers the index of the pressed button.
#pragma once

#include <cstdint>

// The button icons of the interface bundle, and the label group's padding
// beyond the label's own width (before half the dialog's unit is added).
inline constexpr std::int32_t kButtonIconHighlighted = 9;
inline constexpr std::int32_t kButtonIconNormal = 10;
inline constexpr std::int32_t kButtonGroupPadding = 33;

// Game functions (arguments and results as the guest sees them).

// A button's handler of the pointer entering and leaving and of its redraw:
// the icon and the entry's label centred in the button, in the highlight
// font while the pointer is over it; answers -1.
std::int32_t draw_message_box_button(std::uint32_t button, std::uint32_t entry,
                                     std::uint32_t event);
