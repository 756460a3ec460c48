/*
 * Edits the byte map at kSurfaceWorkMap in place, so each call builds on what earlier calls left
 * there. The row fill and the halving treat the map as one run of bytes, while the disc, the spot
 * and the walk find each pixel through surface_map_pixel, which keeps their writes inside the map.
 * The point draw and the walk take numbers from the shared random generator, so a change in how
 * many they draw, or in what order, changes what later draws receive.
 */
#include "game/planets/surface_primitives.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/planets/background_service.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Discs and spots are drawn about this offset from the point they are given.
constexpr std::int32_t kPrimitiveCentreOffset = 100;
constexpr std::uint8_t kDentDepth = 16;
constexpr std::uint8_t kWalkDarkening = 4;

// The pixel at column x + 100, row y + 100 of the work map, the remainders
// taken by the view's width and height.
std::uint32_t offset_surface_pixel(const PlanetView& view, std::int32_t x, std::int32_t y,
                                   std::uint32_t site) {
  // The remainder keeps the sign of its dividend, so a column or row can still be negative here
  // and the map's mask wraps it. With width 256, x = -150 gives column -50, which on row 0 is byte
  // 65486: row 255, column 206.
  const std::int32_t column =
      surface_remainder(x + kPrimitiveCentreOffset, view.width().get(), site);
  const std::int32_t row = surface_remainder(y + kPrimitiveCentreOffset, view.height().get(), site);
  return surface_map_pixel(kSurfaceWorkMap.get(), column, row);
}

// One coordinate of the walk after a step: its low 16 bits, the unsigned
// 16-bit remainder by the surface's extent.
std::uint32_t walk_wrap(std::uint32_t coordinate, const GuestField<std::int16_t>& extent) {
  const auto divisor = static_cast<std::uint16_t>(extent.get());
  if (divisor == 0) rt_fail_divide_error(guest_address_of(GameFn::surface_darken_walk));
  // A step below 0 arrives as 0xFFFF: extent 256 gives 255, extent 168 gives 65535 % 168 = 15.
  return (coordinate & 0xFFFFu) % divisor;
}

}  // namespace

std::uint32_t surface_area_bytes(const PlanetView& view) {
  const std::int32_t area = view.width().get() * view.height().get();
  // 256 x 168 gives 43008; a negative product gives 0, so loops over the area do nothing.
  return static_cast<std::uint32_t>(std::clamp<std::int32_t>(area, 0, kSurfaceMapBytes));
}

SurfacePoint draw_surface_point(const PlanetView& view, std::uint32_t site) {
  // The mask keeps the dividend at 0 or more, so a positive extent gives a remainder from 0 to
  // extent - 1.
  const std::int32_t x = draw_surface_random() & 0x7FFF;
  const std::int32_t y = draw_surface_random() & 0x7FFF;
  return {surface_remainder(x, view.width().get(), site),
          surface_remainder(y, view.height().get(), site)};
}

void surface_fill_row(std::int16_t row, std::int16_t count, std::int16_t value) {
  // A row outside the map or a count past its end is cut to the map; a count
  // below 1 fills nothing.
  if (row < 0 || static_cast<std::uint32_t>(row) >= kSurfaceMapStride || count <= 0) return;
  const std::uint32_t start = kSurfaceMapStride * static_cast<std::uint32_t>(row);
  // The count may run on into the following rows: row 254 with count 1000 writes 512 bytes, up to
  // the map's end.
  const std::uint32_t bytes =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(count), kSurfaceMapBytes - start);
  game_call<GameFn::memset>(kSurfaceWorkMap.get() + start, static_cast<std::uint32_t>(value & 0xFF),
                            bytes);
}

void surface_halve(std::uint32_t view) {
  const std::uint32_t map = kSurfaceWorkMap.get();
  const std::uint32_t bytes = surface_area_bytes(PlanetView(view));
  for (std::uint32_t i = 0; i < bytes; ++i) {
    // Heights 0 to 3 all end as 1, so index 0 does not occur in the halved area.
    wr8(map + i, static_cast<std::uint8_t>(std::max(1, rd8(map + i) >> 1)));
  }
  serve_background_keeping_random_seed();
}

void surface_dent_disc(std::uint32_t view, std::int16_t x, std::int16_t y, std::int16_t radius,
                       std::int16_t) {
  const PlanetView record(view);
  const std::uint32_t site = guest_address_of(GameFn::surface_dent_disc);
  const std::int32_t squared_radius = radius * radius;
  for (std::int32_t u = -radius; u < radius; ++u) {
    for (std::int32_t v = -radius; v < radius; ++v) {
      // The rim itself is left out: radius 1 dents a single pixel, and a radius of 0 or less none.
      if (u * u + v * v >= squared_radius) continue;
      const std::uint32_t pixel = offset_surface_pixel(record, x + u, y + v, site);
      wr8(pixel, static_cast<std::uint8_t>(rd8(pixel) - kDentDepth));
    }
  }
}

void surface_blend_spot(std::uint32_t view, std::int16_t x, std::int16_t y, std::int16_t radius,
                        std::int16_t colour) {
  const PlanetView record(view);
  const std::uint32_t site = guest_address_of(GameFn::surface_blend_spot);
  const std::int32_t squared_radius = radius * radius;
  // This is 0 only for radius 0, when the loops below do not run.
  const std::int32_t divisor = wrapping_mul(squared_radius, 2);
  for (std::int32_t u = -2 * radius; u < 2 * radius; ++u) {
    for (std::int32_t v = -radius; v < radius; ++v) {
      const std::int32_t distance = wrapping_add(v * v, wrapping_mul(u, u) / 4);
      if (distance >= squared_radius) continue;
      const std::uint32_t pixel = offset_surface_pixel(record, x + u, y + v, site);
      const std::int32_t old = rd8(pixel);
      // With radius 10, colour 100 and an old value of 40, the centre moves by 60 x 100 / 200 = 30
      // to 70. At u = 10, v = 0 the distance is 25 and the pull 60 x 75 / 200 = 22, the fraction
      // dropped.
      const std::int32_t pull =
          wrapping_mul(colour - old, wrapping_sub(squared_radius, distance)) / divisor;
      wr8(pixel, static_cast<std::uint8_t>(old + pull));
    }
  }
}

void surface_darken_walk(std::uint32_t, std::uint32_t x, std::uint32_t y, std::uint32_t,
                         std::int16_t steps) {
  const std::uint32_t map = kSurfaceWorkMap.get();
  for (std::int32_t i = 0; i < steps; ++i) {
    // The first pixel comes from the caller's coordinates before any remainder by the extents.
    const std::uint32_t pixel = surface_map_pixel(map, static_cast<std::int32_t>(x & 0xFFFFu),
                                                  static_cast<std::int32_t>(y & 0xFFFFu));
    if (const std::uint8_t height = rd8(pixel); height >= kWalkDarkening) {
      wr8(pixel, static_cast<std::uint8_t>(height - kWalkDarkening));
    }
    // One draw serves both axes, bits 0 and 1 for x, bits 2 and 3 for y. The lower bit of each
    // pair wins, so two of its four patterns step up, one steps down and one stays.
    const std::uint32_t r = static_cast<std::uint32_t>(draw_surface_random());
    if ((r & 1) != 0) {
      ++x;
    } else if ((r & 2) != 0) {
      --x;
    }
    if ((r & 4) != 0) {
      ++y;
    } else if ((r & 8) != 0) {
      --y;
    }
    x = walk_wrap(x, kSurfaceWidth);
    y = walk_wrap(y, kSurfaceHeight);
  }
}
