// A ship's systems in flight: the hit lists through which hits reach the
// systems, and for the player's set the two gauges of the panel that each
// system shows its values on.
#pragma once

#include <cstdint>

// Readies `set` for a space scene: the player's set (one without owner, or
// the set at the player's pointer) ties each system to its two gauges and
// fills their values, any other set loses its gauges; then the hit lists are
// built and the set's timed state reset.
void ship_setup_systems(std::uint32_t set);
// Ends the flight of `set`: the player's set is untied from its gauges and
// its owner and its timed state reset; the hit lists of every set are
// destroyed.
void ship_clear_systems(std::uint32_t set);
// Builds the hit lists of `set`: eight for the player's layout (a set
// without owner, or whose owner is the player's ship), six for any other.
void link_ship_systems(std::uint32_t set);
// Destroys the hit lists of `set` (the player's layout for a set without
// owner or the player's set), leaving the systems; empty heads are skipped.
void unlink_ship_systems(std::uint32_t set);
