/*
 * Prepares the view and the polygons that the clip tests share. `SetUp` writes the bounds, scales
 * and slopes into guest memory, and `load_polygon` then classifies points against them, so it
 * depends on that setup or on whatever a test has changed since. Results are left in array pair A
 * and the clip mask, where the clipper's routines find them.
 */
#include "tests/game/render3d/clip_test.h"

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "runtime/machine/guest_memory.h"

ScreenWords screen_words(const ScreenVertex& vertex) {
  ScreenWords words;
  for (std::uint32_t i = 0; i < words.size(); ++i) words[i] = rds32(vertex.address() + 4 * i);
  return words;
}

void ClipTest::SetUp() {
  Render3dTest::SetUp();
  kCamera.left_bound().set(kClipTestLeft);
  kCamera.right_bound().set(kClipTestRight);
  kCamera.top_bound().set(kClipTestTop);
  kCamera.bottom_bound().set(kClipTestBottom);
  kCamera.buffer_centre_column().set(kClipTestCentreColumn);
  kCamera.buffer_centre_row().set(kClipTestCentreRow);
  ProjectionPlanes::horizontal_scale.set(kClipTestFocalScale);
  ProjectionPlanes::vertical_scale.set(kClipTestFocalScale);
  ProjectionPlanes::left_slope.set((kClipTestLeft - kClipTestCentreColumn) / kClipTestFocalScale);
  // The added 1 puts the plane one column past the right bound: 161/128 of the depth projects to
  // column 321, not 320. A vertex between the two passes the plane test and gets only a screen
  // bit.
  ProjectionPlanes::right_slope.set((kClipTestRight + 1 - kClipTestCentreColumn) /
                                    kClipTestFocalScale);
  ProjectionPlanes::top_slope.set((kClipTestTop - kClipTestCentreRow) / kClipTestFocalScale);
  ProjectionPlanes::bottom_slope.set((kClipTestBottom + 1 - kClipTestCentreRow) /
                                     kClipTestFocalScale);
  // Each projecting routine has constants of its own, so all six sets are filled to make them
  // agree.
  for (const ProjectionConstants& constants : kClipTestProjections) {
    constants.depth_scale.set(kClipTestDepthScale);
    constants.rounding_offset.set(kClipTestRoundingOffset);
  }
}

std::uint32_t ClipTest::load_polygon(std::span<const ClipTestPoint> points) {
  const ObjectVertex classified(guest_buffer(ObjectVertex::kBytes));
  std::uint32_t mask = 0;
  const auto n = static_cast<std::int32_t>(points.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const ClipTestPoint& point = points[static_cast<std::size_t>(i)];
    classified.view().position().set({point.x, point.y, point.z});
    game_call<GameFn::classify_vertex>(classified.address());
    const ScreenVertex screen = screen_vertex(kScreenClipArrayA, i);
    // For a point outside a plane `classify_vertex` stores -1 in both screen coordinates and
    // leaves the depth alone, so the depth copied here is the one left in the shared `classified`
    // buffer.
    screen.sx().set(classified.sx().get());
    screen.sy().set(classified.sy().get());
    screen.depth().set(classified.depth().get());
    screen.fog_level().set(point.fog);
    screen.light_level().set(point.light);
    screen.u().set(point.u);
    screen.v().set(point.v);
    const ClipVertex view = view_vertex(kViewClipArrayA, i);
    view.position().set({point.x, point.y, point.z});
    view.outcode().set(classified.view().outcode().get());
    mask |= view.outcode().get();
  }
  // The first vertex is repeated at index n, so that the last edge is a plain pair of neighbours.
  // This must follow the loop, which fills vertex 0, and needs room for n + 1 vertices.
  for (std::uint32_t offset = 0; offset < ScreenVertex::kBytes; offset += 4)
    wr32(screen_vertex(kScreenClipArrayA, n).address() + offset, rd32(kScreenClipArrayA + offset));
  for (std::uint32_t offset = 0; offset < ClipVertex::kBytes; offset += 4)
    wr32(view_vertex(kViewClipArrayA, n).address() + offset, rd32(kViewClipArrayA + offset));
  kPolygonClipMask.set(mask);
  return mask;
}

std::uint32_t ClipTest::count_word(std::int32_t value) {
  const std::uint32_t address = guest_buffer(4);
  wr32(address, static_cast<std::uint32_t>(value));
  return address;
}
