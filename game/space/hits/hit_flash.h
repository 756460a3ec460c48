// The flash of a hit or an explosion on a ship: one of four animated effect
// sprites, picked at random, plays on the ship's picture object with one of
// five numbered sounds. While the sprite shows its last frame it may mark a
// random face of the ship's model with its damage picture.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The four effect sprite files; each slot holds its loaded `SpaceSpriteFile`
// (0 when not loaded).
inline constexpr std::uint32_t kEffectSpriteFiles = 4;
inline GuestField<std::uint32_t> effect_sprite_file(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x610D78 + 4 * index);
}

// Game functions (arguments and results as the guest sees them).

// Loads and decodes the four effect sprite files named in the game's data.
void space_load_effect_sprites();
// Starts the ship's flash and its sound unless one is running; a flash
// whose sprite instance cannot be made is traced and stays idle.
void ship_spawn_effect_sprite(std::uint32_t ship);
// One frame of the ship's running flash; the flash ends when its sprite
// has played through.
void ship_hit_flash_step(std::uint32_t ship);
