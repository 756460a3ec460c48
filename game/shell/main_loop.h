// The game's state machine over game modes. Every screen returns its
// successor as a result word: the low byte the next mode, the second byte its
// parameter. The loop runs the runner of each mode in turn until a mode says
// quit.
#pragma once

#include <cstdint>

#include "game/records/location_record.h"

// A result word with the parameter 255 sends the game back to the location:
// with the low byte 0 or 95 (no location) to the mode that the location
// record holds, else to the location screen of the current location.
inline constexpr std::uint32_t kBackToLocation = 0xFF00;
inline bool goes_back_to_recorded_mode(std::uint32_t back_to_location) {
  return !location_has_screen(static_cast<std::int32_t>(back_to_location & 0xFF));
}

// The hub's mode.
inline constexpr std::uint32_t kHubMode = 0;

// The result word that ends the loop: the game quits.
inline constexpr std::uint32_t kQuitResult = 255;

// What the loop, and a loaded game, do before entering a location: release
// the mode-0 screen as for a location, and fade out (2) the sound volume and
// the screen palette (1 | 2).
inline constexpr std::uint32_t kReleaseForLocation = 1;
inline constexpr std::uint32_t kFadeOut = 2;
inline constexpr std::uint32_t kFadeSoundAndPalette = 3;

// Game function.
void main_loop();
