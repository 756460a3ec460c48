// Fading a ship out of sight and back. The fade level runs from 0 (fully
// visible) to kShipFullyFaded in steps of a fixed rate per frame and is
// written into the colour value of every face of the ship's model. A fully
// faded ship fades in again by itself twenty seconds later, its category-7
// systems restarted at random low values.
#pragma once

#include <cstdint>

// The fade level's change per frame.
inline constexpr std::int32_t kFadeRate = 1092;
// How long a faded ship stays out of sight: twenty seconds.
inline constexpr std::int32_t kFadedTime = 5820;

// Game functions (arguments and results as the guest sees them).

// A ship with the fade capability that is not fully faded starts to fade
// out, with its sound.
void ship_start_fade_out(std::uint32_t ship);
// A ship that is not fully visible starts to fade in, with its sound, when
// it has the capability; either way its timed fade-in is cancelled.
void ship_start_fade_in(std::uint32_t ship);
// One frame of a fade. Fully faded, the ship's timed fade-in is set; fully
// visible again, its information panels are updated and the player's ship
// searches a target anew.
void ship_update_fade(std::uint32_t ship);
// The fade level and every face's colour value set to `level` at once.
void ship_set_parts_value(std::uint32_t ship, std::int32_t level);
// Every frame while the ship is fully faded: once its fade-in time has
// come, it starts to fade in and its first run of category-7 systems gets
// new values from 0 to 20.
void ship_fade_decide(std::uint32_t ship);
