// The selected ship: one of the other ships that the player picks; it
// becomes the player's ship's target and shows in the ship information
// panels.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Selects the ship in slot `slot` and returns it; 0, and nothing changed,
// for a slot past the ships, the player's ship, a removed ship or one faded
// out of sight.
std::uint32_t ship_select(std::uint32_t slot);
// Steps the selection by `step` (+1 or -1) through the slots, wrapping, to
// the next ship that can be selected and returns it. After nine attempts
// without one it clears the selection and returns 0.
std::uint32_t ship_select_next(std::int32_t step);
// 1 in the low byte when the scene holds more than one ship of `kind`.
std::uint8_t ship_kind_count_exceeds_one(std::int32_t kind);
