// Ship system sets: the player's set, made at game start and kept at its
// pointer for the whole game, and the set of every other ship, made and
// freed with its ship. A set is copied from the game's template of its kind
// and carries three regulators (two generators and the energy store) linked
// to fixed systems.
#pragma once

#include <cstdint>

// The set of `ship`, or with ship 0 the player's set: the player's set is
// the one at its pointer, made from the template the first time; any other
// ship gets a new set. The set is attached to the ship (both ways) and every
// system's automatic target and its bound take its value. The pointer is not
// stored here; the callers keep the player's set.
std::uint32_t ship_systems_startup(std::uint32_t ship);
// Frees a set (0: nothing) and its systems; the pointer to the player's set
// is left alone.
void ship_systems_shutdown(std::uint32_t set);
// The player's systems back to the template, their state and regulators
// reset, system profile 0 applied and a redraw of the space screens asked
// for.
void ship_reset_player_systems();
// Fills the regulator block `block` of `set` (0: the player's set) with its
// start values, linking the regulators to the set's generator and store
// systems, and clears the standby drain of every system.
void ship_init_regulators(std::uint32_t set, std::uint32_t block);
// Clears the timed state of `set` (0: the player's set) and the work word
// of every gauge of the player's panel; 0 without writing when there is no
// set, else the set.
std::uint32_t ship_reset_system_state(std::uint32_t set);
