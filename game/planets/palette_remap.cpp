/*
 * Recolours pictures in place by first building a 256-entry table from old index to nearest
 * game-palette index and then passing each pixel through it. The palette search thus runs once per
 * colour rather than once per pixel. Since the pixels are overwritten, a second run would treat
 * the new indexes as old ones.
 */
#include "game/planets/palette_remap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

#include "game/planets/planet_view.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"

namespace {

using ColourMap = std::array<std::uint8_t, 256>;

// Above the largest possible distance, 3 * 255 = 765, so the first palette entry tried always
// replaces it.
constexpr std::int16_t kRemapFarthestDistance = 16000;
constexpr std::uint8_t kRemapKeptColour = 13;
constexpr std::uint32_t kRemapPictureHeaderBytes = 4;

std::int16_t component_distance(std::uint8_t a, std::uint8_t b) {
  // The bytes are promoted to int before subtracting, so 10 and 200 give 190 without wrapping.
  return static_cast<std::int16_t>(std::abs(a - b));
}

// The game-palette entry nearest to the R, G, B bytes at `rgb`.
std::uint8_t nearest_game_colour(std::uint32_t rgb) {
  std::int16_t best_distance = kRemapFarthestDistance;
  std::uint8_t best_index = 0;
  for (std::uint32_t j = 0; j < kPaletteEntries; ++j) {
    const std::uint32_t entry = kGamePalette + 3 * j;
    const auto distance =
        static_cast<std::int16_t>(component_distance(rd8(rgb), rd8(entry)) +
                                  component_distance(rd8(rgb + 1), rd8(entry + 1)) +
                                  component_distance(rd8(rgb + 2), rd8(entry + 2)));
    // The distance is the sum of the three component differences: (10, 20, 30) and (12, 20, 25)
    // are 7 apart. The strict comparison leaves a tie with the lowest index.
    if (distance < best_distance) {
      best_distance = distance;
      best_index = static_cast<std::uint8_t>(j);
    }
  }
  return best_index;
}

// A map in which every colour keeps its index until it is given another.
ColourMap identity_colour_map() {
  ColourMap map{};
  std::iota(map.begin(), map.end(), std::uint8_t{0});
  return map;
}

void remap_pixels(std::uint32_t pixels, std::uint32_t count, const ColourMap& map) {
  for (std::uint32_t i = 0; i < count; ++i) wr8(pixels + i, map[rd8(pixels + i)]);
}

}  // namespace

void planet_remap_surface(std::uint32_t view) {
  const PlanetView record(view);
  ColourMap map = identity_colour_map();
  // Only the planet's own colours are remapped; pixels with higher indexes keep their value.
  for (std::uint32_t i = 0; i < kPlanetColourCount; ++i) {
    map[i] = nearest_game_colour(record.colour(static_cast<std::int32_t>(i)));
  }
  remap_pixels(record.picture().get() + kPlanetPictureHeaderBytes, kPlanetSurfacePixelCount, map);
}

void remap_picture_to_palette(std::uint32_t picture, std::uint32_t rgb, std::int32_t count,
                              std::int32_t first) {
  ColourMap map = identity_colour_map();
  // A range reaching outside the map's 256 entries sets only the entries it has.
  const std::int64_t begin = std::max<std::int64_t>(0, -std::int64_t{first});
  // With first 250 and count 10 only i = 0 to 5 are used; with first -3 the loop starts at i = 3,
  // still reading the colour that belongs to it. The 64-bit arithmetic keeps extreme arguments
  // from overflowing.
  const std::int64_t end = std::min<std::int64_t>(count, std::ssize(map) - first);
  for (std::int64_t i = begin; i < end; ++i) {
    map[static_cast<std::size_t>(first + i)] =
        nearest_game_colour(rgb + 3 * static_cast<std::uint32_t>(i));
  }
  // Set after the loop so that it overrides a range covering this index.
  map[kRemapKeptColour] = kRemapKeptColour;
  // The cast makes the product unsigned, so even 65535 x 65535 fits.
  const std::uint32_t pixels = static_cast<std::uint32_t>(rd16(picture)) * rd16(picture + 2);
  remap_pixels(picture + kRemapPictureHeaderBytes, pixels, map);
}
