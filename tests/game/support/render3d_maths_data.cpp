/*
 * Writes the cosine table, the angle conversion factors and the projection constants into guest
 * memory for the 3D maths to read.
 */
#include "tests/game/support/render3d_maths_data.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "game/render3d/maths_data.h"
#include "runtime/machine/guest_memory.h"

void poke_render3d_maths_data() {
  for (std::uint32_t i = 0; i < kSineTableEntries; ++i) {
    // A full turn is 16384 units, so entry i is the cosine of i * pi / 8192 in 8.24 fixed point:
    // entry 0 is 0x01000000, and entry 2048, at 45 degrees, is 11863283.
    const long double radians = i * std::numbers::pi_v<long double> / 8192.0L;
    wr32(kSineTable + 4 * i, static_cast<std::uint32_t>(static_cast<std::int32_t>(
                                 std::lround(std::cos(radians) * 0x1p24L))));
  }
  constexpr double kRadiansToUnits = 8192.0 / std::numbers::pi;
  // Undoes the 2^24 scale of the table entries.
  kTableEntryScale.set(0x1p-24f);
  kOctantArcTangentScale.set(16384.0f);
  kLookAlongPitchScale.set(kRadiansToUnits);
  kLookAlongClampLow.set(-1.0);
  kMatrixAnglesPitchScale.set(kRadiansToUnits);
  kMatrixAnglesClampLow.set(-1.0);
  kAngleUnitsToRadians.set(std::numbers::pi / 8192.0);
  kIntToFloatScale.set(kTestIntToFloatScale);
}

void poke_projection_constants() {
  wrf64(0x501D20, kTestProjectionConstant1);
  wrf64(0x501D28, kTestProjectionConstant2);
  wrf64(0x501D30, kTestProjectionConstant3);
}
