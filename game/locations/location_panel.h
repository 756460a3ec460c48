// The location screen's panel along the bottom of the frame: the screen root
// control's mouse and key handlers, and the panel's buttons, mode buttons,
// item slots, slider and label line, each with its handler routines, made
// once at the screen's set-up.
#pragma once

#include <cstdint>

// The item id whose presence in the item row makes the slider active.
inline constexpr std::uint32_t kSliderItem = 0x7003;

// Gives `root` (the screen root control) its handlers, creates the panel's
// controls under it and draws the panel's background.
void build_location_panel(std::uint32_t root);
