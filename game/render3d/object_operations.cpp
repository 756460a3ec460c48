/*
 * Small helpers on guest records: one grows the screen rectangle that `draw_object_3d` resets, two
 * change a vector's axes, and one stores an object's angles.
 */
#include "game/render3d/object_operations.h"

#include <algorithm>

#include "game/render3d/maths_data.h"
#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"

void widen_draw_bounds(std::uint32_t vertices, std::int32_t count) {
  DrawBounds::drawn.set(1);
  for (std::int32_t i = 0; i < count; ++i) {
    const ScreenVertex vertex(vertices + ScreenVertex::kBytes * static_cast<std::uint32_t>(i));
    const std::int32_t sx = vertex.sx().get();
    const std::int32_t sy = vertex.sy().get();
    DrawBounds::least_sx.set(std::min(DrawBounds::least_sx.get(), sx));
    DrawBounds::greatest_sx.set(std::max(DrawBounds::greatest_sx.get(), sx));
    DrawBounds::least_sy.set(std::min(DrawBounds::least_sy.get(), sy));
    DrawBounds::greatest_sy.set(std::max(DrawBounds::greatest_sy.get(), sy));
  }
}

// The source is read whole before the write, so both addresses may be the same. The inverse below
// takes its arguments in the opposite order.
void vec3_to_view_axes(std::uint32_t destination, std::uint32_t source) {
  Vec3f(destination).set(engine_from_world(Vec3f(source).get()));
}

void vec3_from_view_axes(std::uint32_t source, std::uint32_t destination) {
  Vec3f(destination).set(world_from_engine(Vec3f(source).get()));
}

void set_object_angles(std::uint32_t object, std::int32_t heading, std::int32_t pitch,
                       std::int32_t roll) {
  const Object3D record(object);
  // Masking wraps any angle into one turn: -1 becomes 16383 and 16384 becomes 0.
  record.heading().set(masked_angle(heading));
  record.pitch().set(masked_angle(pitch));
  record.roll().set(masked_angle(roll));
}
