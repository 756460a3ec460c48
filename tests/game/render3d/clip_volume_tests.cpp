#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/binding/game_function.h"
#include "game/render3d/clip_volume.h"
#include "game/records/render_object_records.h"
#include "tests/game/render3d/clip_test.h"

namespace {

using ClipVolume = ClipTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::int32_t kUnwritten = 0x5A5A5A5A;
constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();

struct Classified {
  std::uint32_t outcode;
  std::int32_t sx, sy, depth;
  friend bool operator==(const Classified&, const Classified&) = default;
};

void PrintTo(const Classified& c, std::ostream* out) {
  *out << std::hex << "{outcode 0x" << c.outcode << std::dec << ", " << c.sx << ", " << c.sy
       << ", depth " << c.depth << "}";
}

}  // namespace

TEST_F(ClipVolume, VerticesGetTheFirstPlaneTheyLieOutsideOrTheirProjectionAndScreenBits) {
  struct Case {
    float x, y, z;
    Classified expected;
  };
  const Case cases[] = {
      // z = 1 is inside; D / 1 is limited to the nearest depth.
      {0.0f, 0.0f, 1.0f, {0, 160, 100, 0xFFFFF}},
      {0.0f, 0.0f, 8.0f, {0, 160, 100, 0x80000}},
      // Behind the near plane: that bit alone, not projected.
      {0.0f, 0.0f, 0.99999994f, {kOutsideNear, -1, -1, kUnwritten}},
      {-50.0f, -50.0f, -3.0f, {kOutsideNear, -1, -1, kUnwritten}},
      // Beyond left and top: the first test that holds.
      {-3.0f, -2.0f, 2.0f, {kOutsideLeft, -1, -1, kUnwritten}},
      // Beyond the right plane and the right bound: the plane alone.
      {3.0f, 0.0f, 2.0f, {kOutsideRight, -1, -1, kUnwritten}},
      {0.0f, -2.0f, 2.0f, {kOutsideTop, -1, -1, kUnwritten}},
      {0.0f, 2.0f, 2.0f, {kOutsideBottom, -1, -1, kUnwritten}},
      // On the right and bottom planes: inside them, projected one past the
      // right and bottom bounds, so one x and one y screen bit.
      {2.515625f, 1.578125f, 2.0f, {kOutsideScreenRight | kOutsideScreenBottom, 321, 201, 0xFFFFF}},
      // On the left and top planes: the offset rounds onto the first column
      // and row.
      {-2.5f, -1.5625f, 2.0f, {0, 0, 0, 0xFFFFF}},
      {1e30f, 0.0f, 1e30f, {0, 288, 100, 0}},
      // NaN compares unordered, so it passes every plane test; it converts to
      // the integer indefinite, which lies left of and above the view.
      {kNaN, 0.0f, 2.0f, {kOutsideScreenLeft, kIndefinite, 100, 0xFFFFF}},
      {0.0f,
       0.0f,
       kNaN,
       {kOutsideScreenLeft | kOutsideScreenTop, kIndefinite, kIndefinite, kIndefinite}},
      {kInfinity, 0.0f, 2.0f, {kOutsideRight, -1, -1, kUnwritten}},
      {0.0f, 0.0f, kInfinity, {0, 160, 100, 0}},
  };
  const ObjectVertex vertex(guest_buffer(ObjectVertex::kBytes));
  for (const Case& c : cases) {
    vertex.sx().set(kUnwritten);
    vertex.sy().set(kUnwritten);
    vertex.depth().set(kUnwritten);
    vertex.view().outcode().set(0xFFFFFFFF);
    vertex.view().position().set({c.x, c.y, c.z});
    game_call<GameFn::classify_vertex>(vertex.address());
    EXPECT_EQ((Classified{vertex.view().outcode().get(), vertex.sx().get(), vertex.sy().get(),
                          vertex.depth().get()}),
              c.expected)
        << c.x << ", " << c.y << ", " << c.z;
  }
}

TEST_F(ClipVolume, FinishingRoutinesTestOnlyTheSidePlanesAfterTheirOwn) {
  // Beyond the left and the top plane.
  struct Case {
    GameFn routine;
    Classified expected;
  };
  const Case cases[] = {
      {GameFn::finish_clip_vertex_near, {kOutsideLeft, kUnwritten, kUnwritten, kUnwritten}},
      {GameFn::finish_clip_vertex_left, {kOutsideTop, kUnwritten, kUnwritten, kUnwritten}},
      {GameFn::finish_clip_vertex_right, {kOutsideTop, kUnwritten, kUnwritten, kUnwritten}},
      {GameFn::finish_clip_vertex_top, {kOutsideScreenLeft | kOutsideScreenTop, -31, -27, 0xFFFFF}},
      {GameFn::finish_clip_vertex_bottom,
       {kOutsideScreenLeft | kOutsideScreenTop, -31, -27, 0xFFFFF}},
  };
  const ClipVertex clip(guest_buffer(ClipVertex::kBytes));
  const ScreenVertex screen(guest_buffer(ScreenVertex::kBytes));
  for (const Case& c : cases) {
    clip.position().set({-3.0f, -2.0f, 2.0f});
    clip.outcode().set(0xFFFFFFFF);
    for (std::uint32_t word = 0; word < 7; ++word) wr32(screen.address() + 4 * word, kUnwritten);
    game_call_address(guest_address_of(c.routine), clip.address(), screen.address());
    EXPECT_EQ((Classified{clip.outcode().get(), screen.sx().get(), screen.sy().get(),
                          screen.depth().get()}),
              c.expected)
        << game_function_info(c.routine).name;
    // The attribute words are the clipper's.
    EXPECT_EQ(screen.fog_level().get(), kUnwritten);
  }
}

TEST_F(ClipVolume, EveryProjectingRoutineReadsItsOwnDepthScaleAndRoundingOffset) {
  const GameFn routines[] = {GameFn::classify_vertex,         GameFn::finish_clip_vertex_near,
                             GameFn::finish_clip_vertex_left, GameFn::finish_clip_vertex_right,
                             GameFn::finish_clip_vertex_top,  GameFn::finish_clip_vertex_bottom};
  for (std::uint32_t i = 0; i < kClipTestProjections.size(); ++i) {
    kClipTestProjections[i].depth_scale.set(1000.0 * (i + 1));
    kClipTestProjections[i].rounding_offset.set(0.5 * i);
  }
  const ObjectVertex vertex(guest_buffer(ObjectVertex::kBytes));
  for (std::uint32_t i = 0; i < kClipTestProjections.size(); ++i) {
    // (0.25, 0.5, 4) lies at 8 columns and 16 rows from the axis.
    vertex.view().position().set({0.25f, 0.5f, 4.0f});
    if (routines[i] == GameFn::classify_vertex) {
      game_call<GameFn::classify_vertex>(vertex.address());
    } else {
      game_call_address(guest_address_of(routines[i]), vertex.view().address(), vertex.address());
    }
    const auto offset = static_cast<std::int32_t>(0.5 * i);
    EXPECT_EQ((Classified{vertex.view().outcode().get(), vertex.sx().get(), vertex.sy().get(),
                          vertex.depth().get()}),
              (Classified{0, 168 + offset, 116 + offset, static_cast<std::int32_t>(250 * (i + 1))}))
        << game_function_info(routines[i]).name;
  }
}

TEST_F(ClipVolume, BoxesPassUnlessWhollyNearerThanZOneOrOutsideASidePlaneAtTheirFarDepth) {
  struct Case {
    Vec3fValue centre, extent;
    std::int32_t expected;
  };
  // At the far depth 4 the side planes lie at x = -5 and 5.03125, y = -3.125
  // and 3.15625.
  const Case cases[] = {
      {{0, 0, 0.5f}, {0, 0, 0.5f}, 1},  // far depth exactly 1.0
      {{0, 0, 0.5f}, {0, 0, -0.5f}, 1},
      {{0, 0, 0.5f}, {0, 0, 0.49f}, 0},
      {{-6, 0, 4}, {-1, 0, 0}, 1},  // touching the left plane
      {{-6.5f, 0, 4}, {1, 0, 0}, 0},
      {{6.03125f, 0, 4}, {1, 0, 0}, 1},  // touching the right plane
      {{6.0625f, 0, 4}, {1, 0, 0}, 0},
      {{0, -4.125f, 4}, {0, 1, 0}, 1},  // touching the top plane
      {{0, -4.25f, 4}, {0, 1, 0}, 0},
      {{0, 4.15625f, 4}, {0, -1, 0}, 1},  // touching the bottom plane
      {{0, 4.25f, 4}, {0, 1, 0}, 0},
      // The planes are taken at the far depth, not at the centre's.
      {{-6, 0, 2}, {1, 0, 2}, 1},
      {{-6, 0, 2}, {0.9f, 0, 2}, 0},
      // A box around the eye.
      {{0, 0, 0}, {100, 100, 100}, 1},
      // NaN compares unordered: nothing rejects the box.
      {{kNaN, 0, 4}, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game_call<GameFn::test_bounds_in_view>(vector(c.centre).address(),
                                                     vector(c.extent).address()),
              static_cast<std::uint32_t>(c.expected))
        << c.centre[0] << ", " << c.centre[1] << ", " << c.centre[2] << " +- " << c.extent[0]
        << ", " << c.extent[1] << ", " << c.extent[2];
  }
}
