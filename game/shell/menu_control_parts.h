// What the game menu's handlers share: the menu's pictures, its click
// sounds, and marking one of its controls for redrawing.
#pragma once

#include <cstdint>

#include "runtime/machine/function_table.h"

// Guest words that point at the click sounds (`SoundEntry` records that the
// mode-0 screen loads): the panel's, the option and resume buttons', and the
// state buttons'.
inline constexpr std::uint32_t kPanelClick = 0x610924;
inline constexpr std::uint32_t kOptionClick = 0x61092C;
inline constexpr std::uint32_t kStateClick = 0x610930;

// Item numbers of the menu's picture bundle.
inline constexpr std::uint32_t kSwitchPictures[2] = {12, 14};   // first of two, by switch
inline constexpr std::uint32_t kLevelPictures[3] = {6, 8, 10};  // first of two, by level

// The menu's picture `item`.
std::uint32_t menu_picture(std::uint32_t item);
// Starts the click sound behind `sound_pointer` at the sound-effects volume.
void play_menu_click(std::uint32_t sound_pointer);
// Marks the control whose address the global holds for the next redraw; a
// control that was never built (a global of 0) is left alone.
void redraw_menu_control(std::uint32_t global);
// Starts animation sequence `sequence` of the menu's sprite.
void set_menu_sequence(std::uint32_t sequence);
// Shows the frame and holds it a tenth of a second.
void show_frame_briefly();
