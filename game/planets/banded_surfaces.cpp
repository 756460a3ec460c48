#include "game/planets/banded_surfaces.h"

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_primitives.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct BandLayout {
  std::int32_t value_mask;
  std::int32_t count;
};

constexpr BandLayout kWideBands{0x3F, 6};
constexpr BandLayout kNarrowBands{0x7F, 24};
constexpr std::int32_t kBandNoiseMaxAdded = 31;
constexpr std::int32_t kBandSpotLimit = 0x7F;
constexpr int kBandSpotsOfSpottedClass = 40;
constexpr int kBandTrailCount = 160;

// Fills the surface with bands of the view's height / count rows. Each band
// runs from its start value toward the next band's, which leans three
// quarters on it.
void fill_bands(const PlanetView& view, BandLayout layout) {
  const std::int32_t width = view.width().get();
  const std::int32_t height = view.height().get();
  std::int32_t start = draw_surface_random() & layout.value_mask;
  const std::int32_t step = height / layout.count;
  // Bands of no rows would never reach the bottom of the surface.
  if (step == 0) return;
  for (std::int32_t top = 0; top < height; top += step) {
    const std::int32_t next = ((draw_surface_random() & layout.value_mask) + 3 * start) >> 2;
    for (std::int32_t k = 0; k < step; ++k) {
      const std::int32_t value = ((step - k) * start + k * next) / step;
      game_call<GameFn::surface_fill_row>(top + k, width, value);
    }
    start = next;
  }
}

// `count` soft spots of random place, colour and radius on the work map.
void blend_random_spots(const PlanetView& view, std::int32_t count, GameFn pass) {
  for (std::int32_t i = 0; i < count; ++i) {
    const SurfacePoint point = draw_surface_point(view, guest_address_of(pass));
    const std::int32_t colour = draw_surface_random() & 0x7F;
    const std::int32_t radius = draw_surface_random() & 7;
    game_call<GameFn::surface_blend_spot>(view.address(), point.x, point.y, radius, colour);
  }
}

// Adds a drawn amount to one pixel in 2^s (s drawn) and to the pixel below
// it, over every row but the last.
void add_band_noise(const PlanetView& view) {
  const std::int32_t sparseness = draw_surface_random() & 3;
  const std::int32_t mask = (1 << sparseness) - 1;
  const std::uint32_t map = kSurfaceWorkMap.get();
  const std::int32_t width = view.width().get();
  const std::int32_t rows = view.height().get() - 1;
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t drawn = draw_surface_random();
      if ((drawn & mask) != 0) continue;
      for (const std::int32_t row : {y, y + 1}) {
        const std::uint32_t pixel = surface_map_pixel(map, x, row);
        wr8(pixel, static_cast<std::uint8_t>(rd8(pixel) + (drawn & kBandNoiseMaxAdded)));
      }
    }
  }
}

}  // namespace

void surface_pass_banded_noise(std::uint32_t view) {
  const PlanetView record(view);
  fill_bands(record, kWideBands);
  add_band_noise(record);
  game_call<GameFn::surface_smooth_box>(view, record.height_map().get());
  const std::int32_t spots = draw_surface_random() & kBandSpotLimit;
  blend_random_spots(record, spots, GameFn::surface_pass_banded_noise);
  game_call<GameFn::surface_smooth_row4>(view, record.surface_pixels().get());
}

void surface_pass_banded_spots(std::uint32_t view) {
  const PlanetView record(view);
  fill_bands(record, kNarrowBands);
  blend_random_spots(record, kBandSpotsOfSpottedClass, GameFn::surface_pass_banded_spots);
  game_call<GameFn::surface_smooth_row4>(view, record.surface_pixels().get());
}

void surface_pass_banded_trails(std::uint32_t view) {
  const PlanetView record(view);
  fill_bands(record, kNarrowBands);
  for (int i = 0; i < kBandTrailCount; ++i) {
    const SurfacePoint point =
        draw_surface_point(record, guest_address_of(GameFn::surface_pass_banded_trails));
    const std::int32_t steps = draw_surface_random() & 15;
    const std::int32_t unused = draw_surface_random() & 0x7F;
    game_call<GameFn::surface_darken_walk>(view, point.x, point.y, unused, steps);
  }
  game_call<GameFn::surface_smooth_row4>(view, record.surface_pixels().get());
}
