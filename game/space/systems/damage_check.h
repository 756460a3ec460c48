// The damage check, run by a set's frame step about every five seconds: the
// ship's overall condition (0 to 100) and its status bits, the self-destruct
// countdown of a weak ship, the countdown that ends the player's ship once
// its power systems have failed, and under computer control the player's
// automatic power management.
#pragma once

#include <cstdint>

// Game function: checks `set`, which must have an owner ship (the game ends
// on a failed check otherwise), stores the condition in the set and the
// ship and starts another ship's self-destruct countdown when it is weak.
// Returns the condition.
std::int32_t ship_damage_check(std::uint32_t set);
// Game function: the check of another ship's 20-system set; sets the ship's
// status bits.
std::int32_t ship_damage_check_other(std::uint32_t set);
// Game function: the check of the player's 35-system set, with the automatic
// power management when `automatic` is non-zero. A set with fewer systems
// (one whose ship has left) gives 0 and changes nothing.
std::int32_t ship_damage_check_player(std::uint32_t set, std::uint8_t automatic);
