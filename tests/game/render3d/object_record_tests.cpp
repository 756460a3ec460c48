/*
 * Checks small routines that work directly on guest records: widening the screen bounds of what
 * was drawn, converting vectors between two axis conventions, and storing an object's angles. The
 * bounds are global and build up from call to call, so a test must empty them first.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/render_object_records.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

using ObjectRecords = Render3dTest;

// Values are listed as least and greatest x, least and greatest y, then the drawn mark.
struct Bounds {
  std::int32_t least_sx, greatest_sx, least_sy, greatest_sy, drawn;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

Bounds current_bounds() {
  return {DrawBounds::least_sx.get(), DrawBounds::greatest_sx.get(), DrawBounds::least_sy.get(),
          DrawBounds::greatest_sy.get(), DrawBounds::drawn.get()};
}

// The least values start high and the greatest low, so the first vertex replaces both ends: x = 10
// gives min(65535, 10) and max(-65535, 10), both 10.
void start_empty_bounds() {
  DrawBounds::least_sx.set(DrawBounds::kEmptyLeast);
  DrawBounds::least_sy.set(DrawBounds::kEmptyLeast);
  DrawBounds::greatest_sx.set(DrawBounds::kEmptyGreatest);
  DrawBounds::greatest_sy.set(DrawBounds::kEmptyGreatest);
  DrawBounds::drawn.set(0);
}

}  // namespace

TEST_F(ObjectRecords, DrawBoundsWidenOverEveryVertexAndAreMarkedDrawnEvenForNone) {
  start_empty_bounds();
  const std::uint32_t vertices = guest_buffer(4 * ScreenVertex::kBytes);
  const std::int32_t points[][2] = {{10, 20}, {-3, 400}, {639, 7}, {1000, -1000}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const ScreenVertex vertex(vertices + i * ScreenVertex::kBytes);
    vertex.sx().set(points[i][0]);
    vertex.sy().set(points[i][1]);
    vertex.light_level().set(-99999);  // attribute words play no part
  }

  game_call<GameFn::widen_draw_bounds>(vertices, 0);
  EXPECT_EQ(current_bounds(), (Bounds{65535, -65535, 65535, -65535, 1}));

  game_call<GameFn::widen_draw_bounds>(vertices, 3);
  EXPECT_EQ(current_bounds(), (Bounds{-3, 639, 7, 400, 1}));
  // The fourth vertex was not counted; a later polygon widens further.
  game_call<GameFn::widen_draw_bounds>(vertices + 3 * ScreenVertex::kBytes, 1);
  EXPECT_EQ(current_bounds(), (Bounds{-3, 1000, -1000, 400, 1}));
}

// (x, y, z) becomes (x, -z, y). The two routines take their arguments in opposite order: the first
// has the destination first, the second the source.
TEST_F(ObjectRecords, ViewAxesConversionsAreInverses) {
  const Vec3f world = vector({1.5f, -2.0f, 7.25f});
  const Vec3f engine = vector({});
  game_call<GameFn::vec3_to_view_axes>(engine.address(), world.address());
  EXPECT_EQ(engine.get(), (Vec3fValue{1.5f, -7.25f, -2.0f}));
  const Vec3f back = vector({});
  game_call<GameFn::vec3_from_view_axes>(engine.address(), back.address());
  EXPECT_EQ(back.get(), world.get());
  // In place.
  game_call<GameFn::vec3_to_view_axes>(world.address(), world.address());
  EXPECT_EQ(world.get(), engine.get());
}

// Masking with 0x3FFF turns 16389 into 5, and both -1 and 0x7FFF into 0x3FFF. The table address is
// set beforehand to show that the store leaves that field alone.
TEST_F(ObjectRecords, ObjectAnglesAreStoredMaskedTo14Bits) {
  const Object3D object(guest_buffer(128));
  object.lod_table().set(0x12345678);
  game_call<GameFn::set_object_angles>(object.address(), 16384 + 5, -1, 0x7FFF);
  EXPECT_EQ(object.heading().get(), 5);
  EXPECT_EQ(object.pitch().get(), 0x3FFF);
  EXPECT_EQ(object.roll().get(), 0x3FFF);
  EXPECT_EQ(object.lod_table().get(), 0x12345678u);
}
