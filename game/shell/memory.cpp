/*
 * Thin entries over the library's heap; `malloc` leaves a block's bytes undefined, so they are
 * cleared here.
 */
#include "game/shell/memory.h"

#include "game/binding/game_function.h"

std::uint32_t mem_alloc(std::uint32_t size) {
  const std::uint32_t block = game_call<GameFn::malloc>(size);
  // A failed allocation is passed on as 0.
  if (block != 0) game_call<GameFn::memset>(block, 0u, size);
  return block;
}

std::uint8_t mem_free(std::uint32_t block) {
  game_call<GameFn::sound_service>();
  game_call<GameFn::free>(block);
  return 1;
}

void mem_release(std::uint32_t block) { game_call<GameFn::free>(block); }
