// What ship creation reads of the game's data to name a ship's files and
// size and speed it: the suffixes of a kind's files and of a picture
// object's, the names of the ship's picture object and hit effect, the names
// every kind shares, and per kind its base name, its nearest model's reach
// and its top speed.
//
//   poke_ship_creation_texts({.kind_suffixes = {".TEX", ...}, ...});
//   poke_ship_shared_names({hit_sprites, beams, shots, 0, 0});
//   poke_ship_kind(3, base_name, {4000, 0}, 300);
#pragma once

#include <array>
#include <cstdint>

struct ShipCreationTexts {
  // Textures, far textures, model, far model, part pictures, AI program.
  std::array<const char*, 6> kind_suffixes{};
  const char* picture_textures = "";
  const char* picture_model = "";
  const char* picture_object = "";
  // Its eighth character becomes the variant digit of the ship's slot.
  const char* hit_effect = "";
};
void poke_ship_creation_texts(const ShipCreationTexts& texts);

// The guest addresses of the names every kind shares: hit sprites, beam
// pictures, projectile graphics and two sounds; 0 for none.
void poke_ship_shared_names(const std::array<std::uint32_t, 5>& names);

// The base name (a guest text), the reaches of the nearest and the far model
// and the top speed of ships of `kind`.
void poke_ship_kind(std::uint32_t kind, std::uint32_t base_name,
                    const std::array<std::int32_t, 2>& reaches, std::int32_t top_speed);
// The top speed of ships of `kind` alone.
void poke_ship_top_speed(std::uint32_t kind, std::int32_t top_speed);
