// Sprites that a screen makes for as long as it runs.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

// Deletes the sprite and frees its block; nothing for 0.
inline void delete_screen_sprite(std::uint32_t sprite) {
  if (sprite != 0) game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}
