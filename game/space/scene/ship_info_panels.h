// The ship information panels of the space view: view 2 describes the
// player's ship, view 5 the selected one, each with a pair of pictures of
// its class, figures about it and the other ship, the newest lines of its
// message panel and its eleven status lights.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The selected ship's panel and the player's, 0 until first bound.
inline constexpr GuestField<std::uint32_t> kSelectedInfoPanel{0x611374};
inline constexpr GuestField<std::uint32_t> kPlayerInfoPanel{0x611378};
// What `space_draw_info_panels` takes to end the drawing.
inline constexpr std::int32_t kInfoPanelsEnd = 16;

// Game functions (arguments and results as the guest sees them).

// Binds the panels on first use and refreshes the player's; a drawable ship
// (not faded out, with its systems) becomes the selected ship and the
// player's target, gets its class pictures and queues its class's sound.
void ship_info_panels_update(std::uint32_t ship);
// Both panels unbound.
void ship_info_panels_reset();
// Draws the player's ship's description for 0, the selected ship's for any
// other value but 16, which ends the drawing: the next one sends the
// palette again.
void space_draw_info_panels(std::int32_t which);
// The system (0 to 5) that faces `other` as seen from `ship`, by the
// image's table; 0 for a direction code outside 0 to 7.
std::int32_t ship_facing_system(std::uint32_t ship, std::uint32_t other);
// The heading and elevation of `b` as seen from `a`, 0 to 16383 each,
// stored at `heading` and `elevation`.
void ship_relative_bearing(std::uint32_t a, std::uint32_t b, std::uint32_t heading,
                           std::uint32_t elevation);
