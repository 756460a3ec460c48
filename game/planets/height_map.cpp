#include "game/planets/height_map.h"

#include <limits>
#include <optional>

#include "game/binding/game_function.h"
#include "game/planets/background_service.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kHeightMapGenerateEntry = 0x4588FB;
constexpr std::uint32_t kDisplacementShift = 18;
// The corner heights drop this many bits fewer than the displacements.
constexpr std::uint32_t kCornerShiftReduction = 11;
constexpr std::int32_t kRandomMiddle = 16383;

std::uint8_t height_at(std::int32_t x, std::int32_t y) {
  return rd8(surface_map_point(kSurfaceWorkMap.get(), x, y));
}

std::int32_t arithmetic_shift(std::int32_t value, std::uint32_t count) {
  return value >> (count & 31);
}

// A corner height from one draw: at least 1, below the number of levels.
std::uint8_t corner_height(std::int32_t levels) {
  const std::int32_t drawn = draw_surface_random();
  // The machine's signed division faults on these two.
  if (levels == 0 || (levels == -1 && drawn == std::numeric_limits<std::int32_t>::min())) {
    rt_fail_divide_error(kHeightMapGenerateEntry);
  }
  const std::int32_t scaled =
      arithmetic_shift(wrapping_mul(drawn / levels, wrapping_sub(levels, 1)),
                       kHeightShift.get() - kCornerShiftReduction);
  return static_cast<std::uint8_t>(wrapping_add(scaled, 1));
}

// The height that a point of the joined columns copies from the column that
// the recursion reaches first: column 0 in the upper half, column W - 1 in
// the lower half. None for any other point.
std::optional<std::int32_t> joined_column_height(std::int32_t x, std::int32_t y) {
  const std::int32_t width = kSurfaceWidth.get();
  if (x == width - 1 && y <= width / 2) return height_at(0, y);
  if (x == 0 && y >= width / 2) return height_at(width - 1, y);
  return std::nullopt;
}

// The height of an edge midpoint, set by a displacement when it is still 0.
std::int32_t edge_midpoint(std::int32_t xa, std::int32_t ya, std::int32_t xm, std::int32_t ym,
                           std::int32_t xb, std::int32_t yb) {
  const std::uint8_t height = height_at(xm, ym);
  if (height != 0) return height;
  return static_cast<std::int32_t>(
      game_call<GameFn::height_displace_point>(xa, ya, xm, ym, xb, yb));
}

// A centre still 0 becomes the rounded mean of the edge midpoints, or, on
// the joined columns, the height of the column reached first; no draw.
void set_centre(std::int32_t xm, std::int32_t ym, std::int32_t sum) {
  const std::uint32_t centre = surface_map_point(kSurfaceWorkMap.get(), xm, ym);
  if (rd8(centre) != 0) return;
  const std::int32_t height =
      joined_column_height(xm, ym).value_or(arithmetic_shift(wrapping_add(sum, 2), 2));
  wr8(centre, static_cast<std::uint8_t>(height));
}

}  // namespace

void height_map_generate(std::uint32_t view) {
  kHeightAmplitude.set(
      x87_truncate<std::int32_t>(static_cast<long double>(kHeightAmplitudeBase.get()) *
                                 static_cast<long double>(kHeightScale.get())));
  kHeightShift.set(kDisplacementShift);
  const std::int32_t levels = kHeightLevels.get();
  const std::uint8_t top = corner_height(levels);
  const std::uint8_t bottom = corner_height(levels);
  const std::int32_t width = PlanetView(view).width().get();
  const std::int32_t last = width - 1;
  const std::uint32_t map = kSurfaceWorkMap.get();
  wr8(surface_map_point(map, 0, 0), top);
  wr8(surface_map_point(map, 0, last), bottom);
  wr8(surface_map_point(map, last, 0), top);
  wr8(surface_map_point(map, last, last), bottom);
  serve_background_keeping_random_seed();
  game_call<GameFn::height_subdivide>(0, 0, last, last);
  serve_background_keeping_random_seed();
}

void height_subdivide(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (wrapping_sub(x1, x0) <= 1 && wrapping_sub(y1, y0) <= 1) return;
  const std::int32_t xm = arithmetic_shift(wrapping_add(x0, x1), 1);
  const std::int32_t ym = arithmetic_shift(wrapping_add(y0, y1), 1);
  std::int32_t sum = edge_midpoint(x0, y0, xm, y0, x1, y0);
  sum = wrapping_add(sum, edge_midpoint(x1, y0, x1, ym, x1, y1));
  sum = wrapping_add(sum, edge_midpoint(x0, y1, xm, y1, x1, y1));
  sum = wrapping_add(sum, edge_midpoint(x0, y0, x0, ym, x0, y1));
  set_centre(xm, ym, sum);
  game_call<GameFn::height_subdivide>(x0, y0, xm, ym);
  game_call<GameFn::height_subdivide>(xm, y0, x1, ym);
  game_call<GameFn::height_subdivide>(xm, ym, x1, y1);
  game_call<GameFn::height_subdivide>(x0, ym, xm, y1);
}

std::int32_t height_displace_point(std::int32_t xa, std::int32_t ya, std::int32_t xm,
                                   std::int32_t ym, std::int32_t xb, std::int32_t yb) {
  std::int32_t displacement =
      wrapping_mul(kHeightAmplitude.get(), wrapping_sub(draw_surface_random(), kRandomMiddle));
  const std::int32_t distance =
      wrapping_add(wrapping_abs(wrapping_sub(xa, xb)), wrapping_abs(wrapping_sub(ya, yb)));
  displacement = wrapping_mul(displacement, distance);
  displacement = arithmetic_shift(displacement, kHeightShift.get() & 0xFFu);
  std::int32_t height =
      wrapping_add(displacement, (height_at(xb, yb) + height_at(xa, ya) + 1) >> 1);
  const std::int32_t levels = kHeightLevels.get();
  if (height <= 0) height = 1;
  if (height >= levels) height = wrapping_sub(levels, 1);
  height = joined_column_height(xm, ym).value_or(height);
  wr8(surface_map_point(kSurfaceWorkMap.get(), xm, ym), static_cast<std::uint8_t>(height));
  return height;
}
