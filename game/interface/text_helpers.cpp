/*
 * Edits zero-terminated guest strings in place, one byte at a time, calling the game's own
 * routines for case, length and width.
 */
#include "game/interface/text_helpers.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Only so many characters of a string count for its width.
constexpr std::uint32_t kMeasuredCharacters = 500;

std::int32_t truncation_width(std::uint32_t string) {
  return static_cast<std::int32_t>(game_call<GameFn::measure_text>(string, kMeasuredCharacters));
}

}  // namespace

std::uint32_t string_to_upper(std::uint32_t string) {
  std::uint32_t at = string;
  for (; rd8(at) != 0; ++at) {
    const auto c = static_cast<std::int8_t>(rd8(at));
    wr8(at, static_cast<std::uint8_t>(game_call<GameFn::toupper>(std::int32_t{c})));
  }
  return at;
}

std::uint32_t truncate_text_to_width(std::uint32_t string, std::int32_t width) {
  std::int32_t measured = truncation_width(string);
  // Of 600 characters, the first 100 removals leave the measured part unchanged.
  while (measured > width) {
    const std::uint32_t length = game_call<GameFn::strlen>(string);
    // An empty string ends the loop even when still too wide, as for a width of -1; the write
    // below would otherwise land one byte before the string.
    if (length == 0) break;
    wr8(string + length - 1, 0);
    measured = truncation_width(string);
  }
  return static_cast<std::uint32_t>(measured);
}

std::uint32_t stub_return_zero() { return 0; }
