/*
 * Writes the tables and constants that the map and globe code read straight from guest memory, so
 * it must run before that code.
 */
#include "tests/game/support/map_viewer_data.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

#include "game/planets/angle_tables.h"
#include "game/planets/map_view.h"
#include "runtime/machine/guest_memory.h"

void poke_map_viewer_data(float perspective, float offset_factor_z, float offset_factor_y) {
  for (std::uint32_t k = 0; k <= 4096; ++k) {
    const long double radians = k * std::numbers::pi_v<long double> / 8192.0L;
    // Entry k is the cosine of k quarter-turn 4096ths, so entry 2048 is that of 45 degrees. The
    // last is set to 0 outright, because the cosine of a rounded pi / 2 is not exactly 0.
    wrf32(kQuarterCosineTable + 4 * k, k == 4096 ? 0.0f : static_cast<float>(std::cos(radians)));
  }
  wrf32(kMapPerspectiveConstant, perspective);
  wrf32(kMapOffsetFactorZ, offset_factor_z);
  wrf32(kMapOffsetFactorY, offset_factor_y);
}

void poke_globe_disc_constants() {
  const double constants[] = {0.5, 3600.0, 3600.0, 180.0, std::numbers::pi, 360.0, 90.0};
  for (std::uint32_t i = 0; i < std::size(constants); ++i)
    guest_write<double>(0x4F6537 + 8 * i, constants[i]);
}
