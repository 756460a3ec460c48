#include "game/planets/globe_renderer.h"

#include "game/binding/game_function.h"
#include "game/planets/library_chop.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// One row table: a 16-bit surface column for each of the globe's columns.
constexpr std::uint32_t kGlobeRowTableBytes = 2 * kGlobeSize;
// The lower half mirrors the upper one about this surface row; the surface's
// rows lie 256 bytes apart. Both are fixed, whatever the view's extent says.
constexpr std::int32_t kGlobeMirrorRow = 168;
constexpr std::uint32_t kGlobeSurfaceStride = 256;
constexpr std::int32_t kGlobeColumnMask = 255;

// The 64-bit constants of the table computation in the game's data, read at
// their (unaligned) addresses.
struct SphereConstants {
  double offset;           // added to a column or row number: the pixel's x or y
  double disc_limit;       // inside the disc while x^2 + y^2 is not above it
  double sphere_square;    // z^2 = sphere_square - x^2 - y^2
  double angle_numerator;  // also the latitude divisor
  double angle_denominator;
  double longitude_divisor;
  double angle_offset;  // added to both angles

  static SphereConstants from_image() {
    return {guest_read<double>(0x4F6537), guest_read<double>(0x4F653F),
            guest_read<double>(0x4F6547), guest_read<double>(0x4F654F),
            guest_read<double>(0x4F6557), guest_read<double>(0x4F655F),
            guest_read<double>(0x4F6567)};
  }
};

double library_sqrt(double value) {
  return static_cast<double>(game_call_x87<GameFn::sqrt>(value));
}
double library_atan(double value) {
  return static_cast<double>(game_call_x87<GameFn::atan>(value));
}

void allocate_row_tables(const PlanetView& view) {
  for (std::uint32_t k = 0; k < kGlobeHalfRows; ++k) {
    const std::uint32_t table = game_call<GameFn::mem_alloc>(kGlobeRowTableBytes, kNoAllocationKind,
                                                             kNoSourceFile, kNoSourceLine);
    if (table == 0) fail_out_of_memory(GameFn::build_sphere_tables, kGlobeRowTableBytes);
    view.sphere_columns(k).set(table);
  }
}

}  // namespace

void build_sphere_tables(std::uint32_t view) {
  const PlanetView record(view);
  allocate_row_tables(record);
  const SphereConstants k = SphereConstants::from_image();
  const long double width = record.width().get();
  const long double height = record.height().get();
  const long double angle_scale = static_cast<long double>(k.angle_numerator);
  for (std::uint32_t row = 0; row < kGlobeHalfRows; ++row) {
    const std::uint32_t table = record.sphere_columns(row).get();
    const double y = (static_cast<double>(row) - kGlobeHalfRows) + k.offset;
    for (std::uint32_t column = 0; column < static_cast<std::uint32_t>(kGlobeSize); ++column) {
      const std::uint32_t entry = table + 2 * column;
      const double x = (static_cast<double>(column) - kGlobeHalfRows) + k.offset;
      const double x_square = x * x;
      const double y_square = y * y;
      // A NaN sum is unordered, so such a pixel counts as inside.
      if (x_square + y_square > k.disc_limit) {
        wr16(entry, static_cast<std::uint16_t>(kGlobeOutside));
        continue;
      }
      const double z = library_sqrt(k.sphere_square - x_square - y_square);
      const auto longitude =
          static_cast<double>(library_atan(x / z) * angle_scale / k.angle_denominator);
      const std::int32_t surface_column =
          chop_to_int32(width / k.longitude_divisor * (k.angle_offset + longitude));
      const auto latitude = static_cast<double>(library_atan(y / library_sqrt(x_square + z * z)) *
                                                angle_scale / k.angle_denominator);
      const std::int32_t surface_row =
          chop_to_int32(height / angle_scale * (k.angle_offset + latitude));
      wr16(entry, static_cast<std::uint16_t>(surface_column));
      record.sphere_row(row).set(static_cast<std::int16_t>(surface_row));
    }
  }
}

void planet_render_globe(std::uint32_t view, std::uint32_t background) {
  const PlanetView record(view);
  if (record.sphere_ready().get() == 0) {
    game_call<GameFn::build_sphere_tables>(view);
    record.sphere_ready().set(1);
  }
  const std::uint32_t surface = record.picture().get() + kPlanetPictureHeaderBytes;
  std::uint32_t out = record.picture().get() + kPlanetGlobePictureOffset;
  wr16(out, static_cast<std::uint16_t>(kGlobeSize));
  wr16(out + 2, static_cast<std::uint16_t>(kGlobeSize));
  out += kPlanetPictureHeaderBytes;
  const auto fill = static_cast<std::uint8_t>(background);
  const std::int32_t rotation = record.rotation().get();
  for (std::uint32_t row = 0; row < 2 * kGlobeHalfRows; ++row) {
    const bool upper = row < kGlobeHalfRows;
    const std::uint32_t k = upper ? row : 2 * kGlobeHalfRows - 1 - row;
    const std::int32_t table_row = record.sphere_row(k).get();
    const std::int32_t surface_row = upper ? table_row : kGlobeMirrorRow - table_row;
    const std::uint32_t source =
        surface + kGlobeSurfaceStride * static_cast<std::uint32_t>(surface_row);
    const std::uint32_t table = record.sphere_columns(k).get();
    for (std::uint32_t column = 0; column < static_cast<std::uint32_t>(kGlobeSize);
         ++column, ++out) {
      const auto entry = static_cast<std::int16_t>(rd16(table + 2 * column));
      if (entry == kGlobeOutside) {
        if (fill != 0) wr8(out, fill);
        continue;
      }
      wr8(out, rd8(source + static_cast<std::uint32_t>((entry + rotation) & kGlobeColumnMask)));
    }
  }
}
