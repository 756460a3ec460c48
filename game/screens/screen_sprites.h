// Sprites and other records that a screen makes for as long as it runs. A
// screen that cannot have the memory for one ends the game with exit code 6.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kScreenMemoryExitCode = 6;

// A zeroed block of `bytes` for a record of `caller`'s screen.
inline std::uint32_t screen_record_block(GameFn caller, std::uint32_t bytes) {
  return mem_alloc_2_or_fail(caller, bytes, kScreenMemoryExitCode);
}

// A sprite of `caller`'s screen made from the sprite file `name`, under the
// screen root (`control_flag` 1 also gives it a saved background).
inline std::uint32_t screen_sprite_from(GameFn caller, std::uint32_t name,
                                       std::uint32_t control_flag) {
  return game_call<GameFn::sprite_create>(screen_record_block(caller, Sprite::kBytes), name,
                                          control_flag);
}

// Deletes the sprite and frees its block; nothing for 0.
inline void delete_screen_sprite(std::uint32_t sprite) {
  if (sprite != 0) game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}

// The same for the sprite a global keeps, which is emptied.
inline void delete_kept_sprite(GuestField<std::uint32_t> kept) {
  delete_screen_sprite(kept.get());
  kept.set(0);
}
