#include "game/planets/surface_filters.h"

#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr int kSmearTaps = 8;
constexpr std::int16_t kSmearSpacing = 3;

std::int32_t work_pixel(std::int32_t x, std::int32_t y) {
  return rd8(surface_map_pixel(kSurfaceWorkMap.get(), x, y));
}

// Writes `output(x, y)` for every pixel of the filtered rows into
// `destination`, then makes it the work map.
template <typename Output>
void filter_surface(std::uint32_t view, std::uint32_t destination, Output output) {
  const PlanetView record(view);
  const std::int32_t width = record.width().get();
  const std::int32_t rows = record.height().get() - 1;
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      wr8(surface_map_pixel(destination, x, y), static_cast<std::uint8_t>(output(x, y, width)));
    }
  }
  kSurfaceWorkMap.set(destination);
}

}  // namespace

void surface_smooth_box(std::uint32_t view, std::uint32_t destination) {
  filter_surface(view, destination, [](std::int32_t x, std::int32_t y, std::int32_t width) {
    const std::int32_t right = x + 1 == width ? 0 : x + 1;
    return (work_pixel(x, y) + work_pixel(x, y + 1) + work_pixel(right, y) +
            work_pixel(right, y + 1)) >>
           2;
  });
}

void surface_smooth_row4(std::uint32_t view, std::uint32_t destination) {
  filter_surface(view, destination, [](std::int32_t x, std::int32_t y, std::int32_t width) {
    // The column steps down from x + 2; the last read takes the third
    // pixel again, so the pixel at x counts twice and the one at x - 1 not
    // at all.
    std::int32_t column = x + 2;
    if (column >= width) column -= width;
    std::int32_t sum = work_pixel(column, y);
    if (--column < 0) column += width;
    sum += work_pixel(column, y);
    if (--column < 0) column += width;
    sum += 2 * work_pixel(column, y);
    return sum >> 2;
  });
}

void surface_smear_row8(std::uint32_t view, std::uint32_t destination) {
  filter_surface(view, destination, [](std::int32_t x, std::int32_t y, std::int32_t width) {
    // The column is a 16-bit word.
    auto column = static_cast<std::int16_t>(x);
    std::int32_t sum = work_pixel(column, y);
    for (int tap = 1; tap < kSmearTaps; ++tap) {
      column = static_cast<std::int16_t>(column - kSmearSpacing);
      if (column < 0) column = static_cast<std::int16_t>(column + width);
      sum += work_pixel(column, y);
    }
    return sum >> 3;
  });
}
