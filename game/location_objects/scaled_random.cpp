/*
 * Scales the low byte of one `rand` draw with rounded fixed-point arithmetic.
 */
#include "game/location_objects/scaled_random.h"

#include "game/binding/game_function.h"

std::uint32_t random_scaled(std::uint32_t n) {
  const std::uint32_t low_byte = game_call<GameFn::rand>() & 0xFFu;
  // The 128 rounds to nearest: n = 100 and byte 255 give 25628 >> 8 = 100.
  return (low_byte * (n & 0xFFFFu) + 128u) >> 8;
}
