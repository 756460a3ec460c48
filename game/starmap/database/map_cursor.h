// The map cursor and the time terms of the world screen's settings, brought
// into line with the current place whenever it changes.
#pragma once

#include <cstdint>

// Where a place without a planet takes its terms from; nothing writes them.
inline constexpr std::uint32_t kStartTerms = 0x61076C;

// Game functions (arguments and results as the guest sees them).

// Puts the cursor on the current place: its cell from the top entry, its
// position inside the cell from the system, feature, object or game object
// that the place names; a known object of kind 'A' to 'D' plays its sound.
// A game object that does not resolve ends the game.
void world_cursor_from_place();
// Copies the seconds, minutes and hours of the current place's planet, its
// moon or its system's feature, else the start terms, into the settings in
// reverse order; a place given by a game object writes nothing.
void world_store_cursor_place_terms();
// The three 32-bit values at `source`, each modulo 20 with the sign of the
// value, written to the 12 bytes that esi names; answers that address.
std::uint32_t place_position_in_cell(std::uint32_t source);
