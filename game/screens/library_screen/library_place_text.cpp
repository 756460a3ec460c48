/*
 * Turns a place text into numbers with atoi, moving left to right from one separator to the next.
 */
#include "game/screens/library_screen/library_place_text.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kPlaceSeparator = ' ';

// The character after the next separator, or the terminator when none
// follows.
std::uint32_t after_next_separator(std::uint32_t at) {
  while (rd8(at) != 0 && rd8(at) != kPlaceSeparator) ++at;
  return rd8(at) == 0 ? at : at + 1;
}

}  // namespace

std::array<std::int32_t, kLibraryPlaceNumbers> read_place_text(std::uint32_t text) {
  std::array<std::int32_t, kLibraryPlaceNumbers> numbers{};
  for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i) {
    // At the terminator the position stays put and atoi gives 0 for the empty rest, so "12 7"
    // becomes 12, 7, 0, 0, 0.
    if (i != 0) text = after_next_separator(text);
    numbers[i] = static_cast<std::int32_t>(game_call<GameFn::atoi>(text));
  }
  return numbers;
}
