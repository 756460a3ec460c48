#include "game/debug/general_routines.h"

#include "game/binding/game_function.h"
#include "game/shell/memory.h"

std::uint32_t string_duplicate(std::uint32_t text) {
  const std::uint32_t bytes = game_call<GameFn::strlen>(text) + 1;
  const std::uint32_t copy =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (copy == 0) return 0;
  game_call<GameFn::memcpy>(copy, text, bytes);
  return copy;
}

// The low byte of `rand` scaled to 0..n and rounded, in 32-bit arithmetic
// that wraps: for n of 2^24 and more the product wraps and the result stays
// below 2^24.
std::uint32_t random_range(std::uint32_t n) {
  const std::uint32_t low_byte = game_call<GameFn::rand>() & 0xFFu;
  return (low_byte * n + 128u) >> 8;
}

std::int32_t random_draw(std::int32_t n) {
  return static_cast<std::int32_t>(game_call<GameFn::random_range>(n));
}

void return_at_once() {}
