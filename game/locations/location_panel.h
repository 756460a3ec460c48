// The location screen's panel along the bottom of the frame: the screen root
// control's mouse and key handlers, and the panel's buttons, mode buttons,
// item slots, slider and label line, each with its handler routines, made
// once at the screen's set-up.
#pragma once

#include <cstdint>

// The item id whose presence in the item row makes the slider active.
inline constexpr std::uint32_t kSliderItem = 0x7003;

// The slider strip made in `block` (room for a UiControl) under `parent`,
// plain, without handlers; 0 when there is no block.
std::uint32_t create_slider_strip(std::uint32_t block, std::uint32_t parent);
// Makes the slider active on `strip`: the strip's cursor, press and hold
// handlers, and the knob, a child of the strip in a block from `new_block`,
// stored as the slider knob (none when `new_block` gives 0).
void activate_slider(std::uint32_t strip, std::uint32_t (*new_block)(std::uint32_t bytes));
// Covers a strip that has no knob with the strip's picture.
void cover_slider_strip(std::uint32_t strip);

// Gives `root` (the screen root control) its handlers, creates the panel's
// controls under it and draws the panel's background.
void build_location_panel(std::uint32_t root);
