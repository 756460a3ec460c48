#include "game/pictures/picture_paths.h"

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kDot = '.';
constexpr std::uint8_t kBackslash = '\\';

// Copies the text at `source` with its NUL; the address of the copied NUL.
std::uint32_t copy_text(std::uint32_t destination, std::uint32_t source) {
  for (std::uint8_t c = rd8(source); c != 0; c = rd8(++source)) wr8(destination++, c);
  wr8(destination, 0);
  return destination;
}

}  // namespace

void picture_get_extension(std::uint32_t path, std::uint32_t output) {
  while (rd8(path) != 0 && rd8(path) != kDot) ++path;
  copy_text(output, rd8(path) == kDot ? path + 1 : path);
}

std::uint32_t picture_replace_extension(std::uint32_t destination, std::uint32_t source,
                                        std::uint32_t extension) {
  // The character before the first one counts as a dot.
  std::uint8_t previous = kDot;
  for (std::uint8_t c = rd8(source); c != 0; previous = c, c = rd8(++source)) {
    if (c == kDot && previous != kDot && previous != kBackslash) break;
    wr8(destination++, c);
  }
  wr8(destination++, kDot);
  return copy_text(destination, extension);
}
