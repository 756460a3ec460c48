// The hit step of a ship's firing beams: each beam is placed between its
// mount and the target (or the point beside it that a miss sweeps),
// animated and drawn, and from its fourth animation frame on deals the
// damage of the ticks since the last step, weakened by distance.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// `ship` has a target.
void ship_beam_hit_step(std::uint32_t ship);
// out (a `Vec3f`) = the offset of `mount` (a `BeamMount`) turned by the
// ship's angles.
void beam_mount_offset(std::uint32_t ship, std::uint32_t out, std::uint32_t mount);
// 1 when a beam's damage roll at `distance` on a target of `speed`
// succeeds; a negative chance (exactly one factor negative) always fails.
std::uint8_t beam_hit_roll(std::int32_t distance, std::int32_t speed);
// `scale` weakened by distance: 0 beyond 11250, the most at distance 0.
std::int32_t space_volume_by_distance(std::int32_t distance, std::int32_t scale);
