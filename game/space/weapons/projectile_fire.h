// A ship fires one volley of projectiles at its target: the launcher that
// faces the target, the volley taken from the player's launcher ammunition
// or another ship's stock, and the shots that leave one after another,
// fanned over a spread, each with its speed, start point, animation, launch
// time, homing times and expiry.
#pragma once

#include <cstdint>

// The launchers: the player's panel gauge items of these numbers, and on any
// other ship its launcher systems four entries further on.
inline constexpr std::int32_t kFirstLauncher = 6;
inline constexpr std::int32_t kSecondLauncher = 7;

// Game functions (arguments and results as the guest sees them).

// `kind` does not reach the shots; `spread` (14-bit angle units) fans a
// volley of two or more shots when it is above 0.
void ship_fire_projectile(std::uint32_t ship, std::int32_t kind, std::int32_t spread);
// The launcher that `ship` fires from at `other`: kSecondLauncher when bit 1
// of the side code of other's position is set, else kFirstLauncher.
std::int32_t ship_launcher_side(std::uint32_t ship, std::uint32_t other);
// out (a `Vec3f`) = launch point `index` of the ship turned by its angles.
void ship_mount_offset(std::uint32_t ship, std::uint32_t out, std::int32_t index);
