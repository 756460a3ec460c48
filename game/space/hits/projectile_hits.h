// Projectile hits: a shot that reaches a ship drains the shield facing it by
// a fixed amount while the shield holds; once the shield is nearly gone one
// draw decides how much of the ship behind that side is damaged, and a slow
// ship whose shield is down may instead end in its events.
#pragma once

#include <cstdint>

// Game function: applies a shot from `side` (the 0-based number of the
// shield facing it) to the ship of `set`; the third word is not read.
void ship_take_projectile_hit(std::uint32_t set, std::int32_t side, std::int32_t extra);
