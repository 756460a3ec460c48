#include "game/planets/cratered_surface.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/planets/background_service.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_primitives.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kCraterPlainHeight = 240;
constexpr std::int32_t kCraterFirstFieldLimit = 60;
constexpr int kCraterSecondFieldDents = 80;
constexpr int kCraterThirdFieldDents = 1200;
// The relief compares each point with the one two columns right and two
// rows down; level ground is this bright.
constexpr std::int32_t kReliefLookAhead = 2;
constexpr std::int32_t kReliefLevel = 192;

// Draws a dent's place, its unused colour and its radius, in this order, and
// dents the surface there.
template <typename Radius>
void draw_dent(const PlanetView& view, Radius radius) {
  const SurfacePoint point =
      draw_surface_point(view, guest_address_of(GameFn::surface_pass_cratered));
  const std::int32_t colour = draw_surface_random() & 0xFF;
  const std::int32_t r = radius(draw_surface_random());
  game_call<GameFn::surface_dent_disc>(view.address(), point.x, point.y, r, colour);
}

// The step to the compared point: two ahead, or round to the start near the
// end of the row or column.
std::int32_t relief_step(std::int32_t position, std::int32_t extent) {
  return position >= extent - kReliefLookAhead ? kReliefLookAhead - extent : kReliefLookAhead;
}

// Rising ground ahead gives half the rise above the level, falling ground
// the whole fall below it.
void write_relief(const PlanetView& view) {
  const std::uint32_t surface = view.surface_pixels().get();
  const std::uint32_t relief = view.height_map().get();
  const std::int32_t width = view.width().get();
  const std::int32_t height = view.height().get();
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t dy = relief_step(y, height);
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t here = rd8(surface_map_pixel(surface, x, y));
      const std::int32_t ahead = rd8(surface_map_pixel(surface, x + relief_step(x, width), y + dy));
      std::int32_t rise = ahead - here;
      if (rise > 0) rise >>= 1;
      wr8(surface_map_pixel(relief, x, y),
          static_cast<std::uint8_t>(std::clamp(rise + kReliefLevel, 0, 255)));
    }
  }
}

}  // namespace

void surface_pass_cratered(std::uint32_t view) {
  const PlanetView record(view);
  const std::uint32_t surface = record.surface_pixels().get();
  kSurfaceWorkMap.set(surface);
  game_call<GameFn::memset>(surface, kCraterPlainHeight, surface_area_bytes(record));
  serve_background_keeping_random_seed();

  const std::int32_t first_field = draw_surface_random() % kCraterFirstFieldLimit;
  for (std::int32_t i = 0; i < first_field; ++i) {
    draw_dent(record, [](std::int32_t drawn) { return drawn & 31; });
  }
  serve_background_keeping_random_seed();
  // Each of the next two fields draws one number first that decides nothing.
  draw_surface_random();
  for (int i = 0; i < kCraterSecondFieldDents; ++i) {
    draw_dent(record, [](std::int32_t drawn) { return drawn & 15; });
  }
  draw_surface_random();
  for (int i = 0; i < kCraterThirdFieldDents; ++i) {
    draw_dent(record, [](std::int32_t drawn) { return drawn % 8; });
  }
  serve_background_keeping_random_seed();

  write_relief(record);
  kSurfaceWorkMap.set(record.height_map().get());
  game_call<GameFn::surface_smooth_box>(view, surface);
}
