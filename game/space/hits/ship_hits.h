// Hits on ships: a hit of some strength from one side is absorbed by the
// shield facing it as far as the shield holds; what gets through knocks out
// systems behind that side, picked at random by weight, with messages on
// the hit ship's panel, camera shots and, for the player's ship, sounds. A
// hit still not used up after it went through every damage class may
// follow with critical-hit events.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Applies a hit of `amount` from `side` (the 0-based number of the shield
// facing it) to the ship of `set`.
void ship_take_hit(std::uint32_t set, std::int32_t side, std::int32_t amount);
// Knocks out one system of `list` picked by weight and returns it; 0 when
// the pick finds none or a category-10 system. The caller keeps the list.
std::uint32_t ship_damage_random_system(std::uint32_t list);
// The linear curve `curve` (0, 1, or 2 for any other number) of the game's
// data at `amount`: the chance in percent that a hit bleeds through a
// shield of that strength.
std::int32_t hit_chance_curve(std::int32_t curve, std::int32_t amount);
