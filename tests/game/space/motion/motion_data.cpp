#include "tests/game/space/motion/motion_data.h"

#include "game/records/vector_records.h"
#include "game/space/motion/flight_tables.h"
#include "runtime/machine/guest_memory.h"

void poke_motion_data() {
  for (std::uint32_t i = 0; i < kTurnResponseEntries; ++i) wr32(kTurnResponseTable + 4 * i, 10 * i);
  for (std::uint32_t i = 0; i < kThrottleSpeedEntries; ++i)
    wrf32(kThrottleSpeedTable + 4 * i, 5.0f * static_cast<float>(i));
  for (std::uint32_t i = 0; i < kManoeuvreFactorEntries; ++i)
    wrf32(kManoeuvreFactorTable + 4 * i, 0.5f + 0.0625f * static_cast<float>(i));

  // The flight model.
  wrf64(0x4FC24F, kMotionTimeUnit);
  wrf32(0x567D28, 100.0f);
  wrf32(0x4FC257, 20.0f);
  wrf32(0x4FC25B, 10.0f);
  wrf64(0x4FC25F, 4.0);
  wrf64(0x4FC267, 1.0);
  wrf64(0x4FC26F, 5.0);
  wrf64(0x4FC277, 128.0);
  wrf64(0x4FC27F, 40.0);
  wrf64(0x4FC287, 100.0);
  wrf64(0x4FC28F, 38.0);
  wrf32(0x4FC297, -100.0f);
  wrf64(0x4FC29B, 100.0);
  wrf64(0x4FC2A3, 23.0);
  Vec3f(0x567D98).set({0.0f, 0.0f, 1.0f});
  Vec3f(0x567D8C).set({1.0f, 0.0f, 0.0f});
  wrf64(0x4FC3CC, 5.0);
  wrf32(0x4FC3D4, 0.5f);
  wrf64(0x4FC3D8, 100.0);
  wrf64(0x4FC3E0, 50.0);

  // Steering: angles above half a turn wrap to negative, turns saturate
  // beyond 128 (heading, pitch) and 64 (bank), dead zones of 2.
  const float limits[3] = {128.0f, 128.0f, 64.0f};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const std::uint32_t base = 0x4FC2AB + 16 * axis;
    wrf32(base, 8192.0f);
    wrf32(base + 4, -16384.0f);
    wrf32(base + 8, limits[axis]);
    wrf32(base + 12, -limits[axis]);
    wrf32(0x4FC2DB + 4 * axis, 2.0f);
  }
  // Smoothing: reversals halved, the sums over ten, the output halved so
  // that a steady input gives itself.
  for (std::uint32_t axis = 0; axis < 3; ++axis) wrf64(0x4FC444 + 8 * axis, 0.5);
  wrf64(0x4FC45C, 10.0);
  wrf64(0x4FC464, 0.5);

  // Collision course.
  wrf64(0x4FC46C, 1000.0);
  wrf64(0x4FC474, 1.0);
  wrf64(0x4FC47C, 0.5);
  wrf64(0x4FC484, 1.0);
}
