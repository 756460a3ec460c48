/*
 * Puts the guest machine into the state the 3D tests start from and wraps test values as guest
 * records. The base set-up runs first, then the tables, constants and window fields are written
 * over it; each vector or matrix takes its own scratch buffer.
 */
#include "tests/game/render3d/render3d_test.h"

#include <bit>

#include "game/records/render_window.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

void Render3dTest::SetUp() {
  GuestMachineTest::SetUp();
  poke_render3d_maths_data();
  poke_projection_constants();
  set_window(640, 480, 640);
  kRenderWindow.first_pixel().set(0x000A0000);
  kRenderWindow.aspect().set(1.0);
  kRenderWindow.bytes_per_pixel().set(1);
}

Vec3f Render3dTest::vector(const Vec3fValue& value) {
  const Vec3f record(guest_buffer(Vec3f::kBytes));
  record.set(value);
  return record;
}

Matrix3 Render3dTest::matrix(const Matrix3Value& value) {
  const Matrix3 record(guest_buffer(Matrix3::kBytes));
  record.set(value);
  return record;
}

void Render3dTest::set_window(std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
  kRenderWindow.width().set(width);
  kRenderWindow.height().set(height);
  kRenderWindow.pitch().set(pitch);
}

// Reinterprets the register's 32 bits instead of converting the number, so 0x3F800000 gives 1.0.
float float_in_eax() { return std::bit_cast<float>(g_cpu.eax); }
