// Truncation of a floating-point value toward zero as the game's code does it:
// the value goes onto the x87 stack, the library's `float_chop_to_int` chops
// it in place, and an integer store takes it off again.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/x87_convert.h"

// The chopped value as a 32-bit integer; the integer indefinite (0x80000000)
// for NaN, the infinities and values out of range.
inline std::int32_t chop_to_int32(long double value) {
  x87_push(value);
  game_call<GameFn::float_chop_to_int>();
  return x87_truncate<std::int32_t>(x87_pop());
}
