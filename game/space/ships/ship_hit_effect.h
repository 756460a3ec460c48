// A ship's hit effect: an animated sprite and a small 3D object shown on
// the ship's hull on the side of a hit, with a sound, a camera shot of the
// hit ship and, on about half of the player's hits, a flash of two palette
// colours. It uses the ship's hit-effect picture object, whose sprite file
// is loaded with the ship and freed with it.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Starts the effect unless the ship has no hit-effect object or one runs:
// marks the ship as hit and puts the effect at its centre, then, when system
// `system` of the ship still holds a value and a sprite instance can be
// made, plays the effect. `hit_point` (three floats of the caller's, which
// live as long as the scene) is followed on every frame.
void ship_show_hit_effect(std::uint32_t ship, std::uint32_t hit_point, std::int32_t system);
// One frame of a running effect: placed on the hull facing the hit point,
// its sprite stepped, drawn on the mode-7 screen; ended once the sprite's
// sequence has played through.
void ship_hit_effect_step(std::uint32_t ship);
// Loads and decodes the effect's sprite file `name`.
void ship_load_hit_sprites(std::uint32_t ship, std::uint32_t name);
void ship_free_hit_sprites(std::uint32_t ship);
