// The start of a ship's beam attack: which mounts may start, the chance
// that a beam hits, and the attack itself with the return fire, the combat
// alert of the player's panel, the range, the hit or miss of each started
// mount and what follows an attack.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// `ship` (0 allowed) starts every free mount that may fire at its target,
// unless the target is gone or faded, the ship is fully faded, has no beams
// or a beam attack of it still runs.
void ship_fire_beams(std::uint32_t ship);
// 1 when mount `index` of `ship` may start: on the player's ship while its
// panel animation is idle, on any other ship the one mount (0 or 1) on the
// side of its target.
std::uint8_t beam_mount_may_fire(std::uint32_t ship, std::int32_t index);
// The chance in percent that a beam of `ship` hits its target (which must
// be set), from the distance and the target's speed and size.
std::int32_t beam_hit_chance(std::uint32_t ship);
