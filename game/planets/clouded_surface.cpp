#include "game/planets/clouded_surface.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kCloudStepsToWhite = 8;
// The old colour of each group of eight that the new group is made from.
constexpr std::uint32_t kCloudBaseColourInGroup = 4;
constexpr std::int32_t kCloudWhiteLevel = 255;
// Heights fall into 16 bands of 16, cloud cover into 8 bands of 32; the top
// band of each is never raised.
constexpr std::int32_t kCloudHeightBandBits = 4;
constexpr std::int32_t kCloudTopHeightBand = 240;
constexpr std::int32_t kCloudCoverBandBits = 5;
constexpr std::int32_t kCloudTopCoverBand = 224;

// The cloud map is made with the height scale times the cloud factor: the
// float widened, multiplied in extended precision, rounded to a double and
// stored as a float.
void scale_heights_for_clouds() {
  const long double product = static_cast<long double>(kHeightScale.get()) *
                              static_cast<long double>(kCloudScaleFactor.get());
  kHeightScale.set(static_cast<float>(static_cast<double>(product)));
}

// Colour 8j + k becomes the old colour 8j + 4 taken k sevenths of the way
// to white.
void build_cloud_palette(const PlanetView& view) {
  std::array<std::uint8_t, 3 * kPlanetColourCount> old{};
  for (std::uint32_t i = 0; i < old.size(); ++i) old[i] = rd8(view.colour(0) + i);
  constexpr std::int32_t kLastStep = kCloudStepsToWhite - 1;
  for (std::uint32_t i = 0; i < kPlanetColourCount; ++i) {
    const auto step = static_cast<std::int32_t>(i % kCloudStepsToWhite);
    const std::uint32_t base = 3 * (i - i % kCloudStepsToWhite + kCloudBaseColourInGroup);
    std::array<std::uint32_t, 3> rgb{};
    for (std::uint32_t c = 0; c < rgb.size(); ++c) {
      const std::int32_t level = old[base + c];
      rgb[c] = static_cast<std::uint32_t>(level + (kCloudWhiteLevel - level) * step / kLastStep);
    }
    game_call<GameFn::planet_set_palette_entry>(view.address(), i, rgb[0], rgb[1], rgb[2]);
  }
}

// A level raised by one band when the drawn number's low bits lie below its
// own (never above the top band): the bands dither into each other.
std::int32_t dithered_band(std::int32_t level, std::int32_t drawn, std::int32_t band_bits,
                           std::int32_t top_band_start) {
  const std::int32_t fraction = (1 << band_bits) - 1;
  if ((drawn & fraction) < (level & fraction) && level < top_band_start) level += 1 << band_bits;
  return level >> band_bits;
}

// Surface colour: the height's band of 16 picks the group, the cloud's band
// of 32 the step toward white; never colour 0.
void combine_heights_and_clouds(const PlanetView& view) {
  const std::uint32_t surface = view.surface_pixels().get();
  const std::uint32_t clouds = view.height_map().get();
  const std::int32_t width = view.width().get();
  const std::int32_t height = view.height().get();
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = surface_map_pixel(surface, x, y);
      const std::int32_t group = dithered_band(rd8(pixel), draw_surface_random(),
                                               kCloudHeightBandBits, kCloudTopHeightBand);
      const std::int32_t cover =
          dithered_band(rd8(surface_map_pixel(clouds, x, y)), draw_surface_random(),
                        kCloudCoverBandBits, kCloudTopCoverBand);
      const std::int32_t colour = group * static_cast<std::int32_t>(kCloudStepsToWhite) + cover;
      wr8(pixel, static_cast<std::uint8_t>(colour == 0 ? 1 : colour));
    }
  }
}

}  // namespace

void surface_pass_clouded(std::uint32_t view) {
  const PlanetView record(view);
  scale_heights_for_clouds();
  const std::int32_t seed = wrapping_add(record.seed().get(), 1);
  record.seed().set(seed);
  game_call<GameFn::srand>(static_cast<std::uint32_t>(seed));
  kSurfaceWorkMap.set(record.height_map().get());
  game_call<GameFn::height_map_generate>(view);
  kSurfaceWorkMap.set(record.surface_pixels().get());
  build_cloud_palette(record);
  combine_heights_and_clouds(record);
}
