/*
 * Builds 256-entry palettes, copies them into guest memory and searches them by 5-bit colour code
 * as a plain reference. code_of and nearest_entry drop the same three low bits of a level, so an
 * entry lies at distance zero from its own code.
 */
#include "tests/game/render3d/test_palettes.h"

#include <limits>
#include <random>

#include "runtime/machine/guest_memory.h"

TestPalette random_palette_with_duplicates() {
  std::mt19937 random(51);
  std::uniform_int_distribution<std::int32_t> level(0, 255);
  TestPalette palette{};
  // Braced initialisers run left to right, so red, green and blue take consecutive draws.
  for (Rgb& entry : palette) entry = {level(random), level(random), level(random)};
  palette[100] = palette[7];
  palette[201] = palette[42];
  palette[255] = palette[0];
  return palette;
}

TestPalette grey_ramp() {
  TestPalette palette{};
  for (std::int32_t i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = {i, i, i};
  return palette;
}

void poke_palette(std::uint32_t address, const TestPalette& palette) {
  for (const Rgb& entry : palette) {
    wr8(address++, static_cast<std::uint8_t>(entry.red));
    wr8(address++, static_cast<std::uint8_t>(entry.green));
    wr8(address++, static_cast<std::uint8_t>(entry.blue));
  }
}

std::uint32_t code_of(const Rgb& levels) {
  // (255, 128, 7) gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
  return static_cast<std::uint32_t>((levels.red >> 3) << 10 | (levels.green >> 3) << 5 |
                                    (levels.blue >> 3));
}

std::uint8_t nearest_entry(const TestPalette& palette, std::uint32_t code) {
  const auto r = static_cast<std::int32_t>(code >> 10 & 31);
  const auto g = static_cast<std::int32_t>(code >> 5 & 31);
  const auto b = static_cast<std::int32_t>(code & 31);
  std::int32_t best_distance = std::numeric_limits<std::int32_t>::max();
  std::uint8_t best = 0;
  for (std::uint32_t i = 0; i < palette.size(); ++i) {
    const Rgb& entry = palette[i];
    const std::int32_t dr = r - (entry.red >> 3);
    const std::int32_t dg = g - (entry.green >> 3);
    const std::int32_t db = b - (entry.blue >> 3);
    const std::int32_t distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie: in grey_ramp entries 0 to 7 all
    // reduce to level 0, and code 0 gives entry 0.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}
