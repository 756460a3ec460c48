/*
 * Checks the projection of map points to the screen and the offset of a given length from one
 * point toward another. The projection tests set angles, centre, origin and scale first and then
 * project, one point at a time, in a batch or with depth, often with straight angles so the
 * numbers can be worked out by hand. The offset tests mostly fake the angle and vector functions,
 * which exposes the folding of the elevation and the later corrections one at a time.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/map_view.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/planets/planet_map_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

class MapViewTest : public PlanetMapTest {
 protected:
  // `count` map points of three slots each.
  std::uint32_t map_points(const std::vector<std::array<std::int32_t, 3>>& points) {
    // Lays the points out flat as three 32-bit words each, 12 bytes a point, with negative slots
    // kept as their bit pattern.
    std::vector<std::uint32_t> slots;
    for (const auto& point : points)
      for (const std::int32_t slot : point) slots.push_back(static_cast<std::uint32_t>(slot));
    return words(slots);
  }
};

}  // namespace

TEST_F(MapViewTest, SetViewTurnsDegreesInto14BitAnglesAndKeepsCentreOriginAndScale) {
  GameCallRecorder recorder;
  recorder.fake(GameFn::map_matrix_from_angles, 4);
  struct Case {
    std::int32_t degrees, units;
  };
  // The units are degrees * 16384 / 360 cut to an integer, so 359 gives 16338 and 1 gives 45. 720
  // degrees makes 32768, which wraps to -32768, and 0x10000 + 90 counts as 90 because only its low
  // 16 bits are used.
  const Case cases[] = {{45, 2048},    {180, 8192},   {359, 16338}, {-90, -4096},
                        {360, 16384},  {720, -32768}, {1, 45},      {0x10000 + 90, 4096}};
  for (const Case& c : cases) {
    recorder.clear();
    set_view(c.degrees, -c.degrees, {7, -8, 9}, {320, 200}, 1920);
    ASSERT_EQ(recorder.calls().size(), 1u);
    // The second angle is the negated first one, except that -32768 has no positive partner in 16
    // bits and stays as it is.
    EXPECT_EQ(recorder.calls()[0].arguments,
              (std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.units),
                                          static_cast<std::uint32_t>(c.units == -32768 ? -32768 : -c.units),
                                          0u, kMapView.matrix().address()}))
        << c.degrees;
  }
  EXPECT_EQ(kMapView.centre(0).get(), 7);
  EXPECT_EQ(kMapView.centre(1).get(), -8);
  EXPECT_EQ(kMapView.centre(2).get(), 9);
  EXPECT_EQ(screen_xy_at(kMapView.origin().address()), (ScreenXY{320, 200}));
  EXPECT_EQ(kMapView.scale().get(), 1920);
}

TEST_F(MapViewTest, TheCentreProjectsOntoTheOriginAtDepthZeroWhateverTheAngles) {
  set_view(30, -20, {5, 6, 7}, {100, 50}, 210);
  EXPECT_EQ(project(5, 6, 7), (ScreenXY{100, 50}));
  const std::uint32_t out = guest_buffer(4);
  // The depth starts as a marker value, so reading 0 proves that the call wrote it.
  const std::uint32_t depth = words({0xDEADBEEF});
  game_call<GameFn::map3d_project_with_depth>(5, 6, 7, out, depth);
  EXPECT_EQ(screen_xy_at(out), (ScreenXY{100, 50}));
  EXPECT_EQ(rdf32(depth), 0.0f);
}

TEST_F(MapViewTest, ThePerspectiveDividesByTheScaleTermPlusTheDepth) {
  // Straight view, K = 1: k = 32 and the fixed divisor 32 * 10 + 32 = 352.
  set_view(0, 0, {0, 0, 0}, {300, 200}, 10);
  struct Case {
    std::int32_t x, y, z;
    ScreenXY screen;
  };
  // For the point (-11, -11, 0) both offsets have size 32 * 352 / 352 = 32: x goes left to 268,
  // and y goes down to 232 since the screen's y runs the other way.
  const Case cases[] = {
      {11, 0, 0, {332, 200}},   // 32 * 352 / 352
      {11, 0, 11, {316, 200}},  // the depth 352 doubles the divisor
      {0, 1, 0, {300, 198}},    // up the map is up the screen: trunc(-1024 / 352)
      {-11, -11, 0, {268, 232}},
      {1, 1, -11, {300, 200}},  // a divisor of 0: the integer indefinite, whose low word is 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project(c.x, c.y, c.z), c.screen) << c.x << "," << c.y << "," << c.z;
  }
  const std::uint32_t out = guest_buffer(4);
  const std::uint32_t depth = guest_buffer(4);
  game_call<GameFn::map3d_project_with_depth>(0, 0, 11, out, depth);
  EXPECT_EQ(rdf32(depth), 352.0f);
}

TEST_F(MapViewTest, ScreenCoordinatesWrapAt16Bits) {
  // Scale 0: the divisor is k itself, so the offset is 32 per map unit.
  set_view(0, 0, {0, 0, 0}, {1000, 0}, 0);
  struct Case {
    std::int32_t x;
    std::int16_t screen_x;
  };
  // 32000 + 1000 = 33000 wraps; 96000 keeps its low 16 bits 30464 before the
  // origin is added.
  for (const Case& c : {Case{1000, -32536}, Case{3000, 31464}, Case{-1000, -31000}}) {
    // With the divisor equal to k, x = -1000 gives -32000 + 1000 = -31000, which still fits in 16
    // bits.
    EXPECT_EQ(project(c.x, 0, 0).x, c.screen_x) << c.x;
  }
}

TEST_F(MapViewTest, PointSlotsCountWithTheirLow16BitsExceptInTheProjectionWithDepth) {
  set_view(25, 40, {1, 2, 3}, {320, 240}, 210);
  // The two points differ only above bit 15: 0x10000 + 5 has the low word 5, and -0x20000 + 7 has
  // the low word 7.
  const std::uint32_t points = map_points({{0x10000 + 5, 6, -0x20000 + 7}, {5, 6, 7}});
  const std::uint32_t out = guest_buffer(8);
  game_call<GameFn::map3d_project_points>(2, points, out);
  EXPECT_EQ(screen_xy_at(out), screen_xy_at(out + 4));
  EXPECT_EQ(project(0x10000 + 5, 6, 0x7FFF0007), screen_xy_at(out + 4));

  const std::uint32_t with_depth = guest_buffer(4);
  const std::uint32_t depth = guest_buffer(4);
  game_call<GameFn::map3d_project_with_depth>(5, 6, 7, with_depth, depth);
  EXPECT_EQ(screen_xy_at(with_depth), screen_xy_at(out + 4));
  const float near_depth = rdf32(depth);
  // The same low word with a higher bit set must change the depth, because this function takes the
  // whole 32-bit slot.
  game_call<GameFn::map3d_project_with_depth>(5, 6, 0x10000 + 7, with_depth, depth);
  EXPECT_NE(rdf32(depth), near_depth);
  expect_heap_clean();
}

TEST_F(MapViewTest, ProjectingPointsUsesOneTemporaryBufferAndEndsTheGameWithoutOne) {
  set_view(0, 0, {0, 0, 0}, {0, 0}, 10);
  const std::uint32_t points = map_points({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  const std::uint32_t out = guest_buffer(12);
  game_call<GameFn::map3d_project_points>(3, points, out);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  // The buffer holds 12 bytes for each of the three points.
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 36u);
  EXPECT_EQ(g_shell_fakes.allocs[0].file, 776u);  // mem_alloc_3 takes (size, file, line)
  expect_heap_clean();

  // From here allocations fail, so the same call must report one fatal error and leave by way of
  // the exit exception.
  g_shell_fakes.alloc_fails = true;
  EXPECT_THROW(game_call<GameFn::map3d_project_points>(3, points, out), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0], (FatalCall{6, kProjectPointsNoMemoryMessage, 0xFFFFFFFF}));
}

TEST_F(MapViewTest, ACountAboveTheSigned16BitRangeStopsWhereTheIndexWouldWrap) {
  set_view(0, 0, {0, 0, 0}, {7, 7}, 10);
  constexpr std::uint32_t kCount = 40000;
  const std::uint32_t points = guest_buffer(kCount * 12);
  const std::uint32_t out = guest_buffer(kCount * 4);
  // The marker tells written results from untouched ones: the point at index 32767 must be
  // projected, and the one at 32768 must keep the marker.
  for (std::uint32_t i = 0; i < kCount; ++i) wr32(out + 4 * i, 0xA5A5A5A5);
  game_call<GameFn::map3d_project_points>(kCount, points, out);
  EXPECT_EQ(screen_xy_at(out + 4 * 32767), (ScreenXY{7, 7}));
  EXPECT_EQ(rd32(out + 4 * 32768), 0xA5A5A5A5u);
  expect_heap_clean();
}

namespace {

// map3d_offset_toward with the angles and the vector of its neighbours
// faked: the two angles in turn, and the vector written.
class OffsetToward : public MapViewTest {
 protected:
  struct Result {
    std::int32_t out1, out2, out3;
    // The elevation handed to the faked vector function, not one of the function's outputs.
    std::uint32_t elevation;
  };

  Result offset(std::int32_t length, const std::array<std::int32_t, 3>& from,
                const std::array<std::int32_t, 3>& to, std::uint32_t azimuth,
                std::uint32_t elevation, const Vec3fValue& vector) {
    GameCallRecorder recorder;
    // The fake hands these out in order, so the code under test has to ask for the azimuth first
    // and the elevation second.
    std::vector<std::uint32_t> angles = {azimuth, elevation};
    recorder.fake(GameFn::angle_of_vector, 2, [&angles](const RecordedCall&) {
      const std::uint32_t angle = angles.front();
      angles.erase(angles.begin());
      return angle;
    });
    // The first argument is the address that receives the vector. The fake fills it with the
    // test's own components whatever the angles are.
    recorder.fake(GameFn::vector_from_angles, 4, [&vector](const RecordedCall& call) {
      Vec3f(call.arguments[0]).set(vector);
      return 0u;
    });
    const std::uint32_t outs = guest_buffer(12);
    game_call<GameFn::map3d_offset_toward>(outs, outs + 4, outs + 8, length, from[0], from[1],
                                           from[2], to[0], to[1], to[2]);
    const auto calls = recorder.calls_of(GameFn::vector_from_angles);
    EXPECT_EQ(calls.size(), 1u);
    // Length and azimuth reach the vector function as their low 16 bits with the sign extended.
    EXPECT_EQ(calls[0].arguments[1], static_cast<std::uint32_t>(static_cast<std::int16_t>(length)));
    EXPECT_EQ(calls[0].arguments[2], static_cast<std::uint32_t>(static_cast<std::int16_t>(azimuth)));
    return {static_cast<std::int32_t>(rd32(outs)), static_cast<std::int32_t>(rd32(outs + 4)),
            static_cast<std::int32_t>(rd32(outs + 8)), calls[0].arguments[3]};
  }
};

}  // namespace

TEST_F(OffsetToward, TheElevationFoldsIntoTheFirstQuarterExceptTheExactQuarterTurns) {
  struct Case {
    std::uint32_t angle;
    std::int32_t folded;
  };
  // Between the quarter turns the expected value is the distance to 4096 or 12288, whichever is
  // nearer: 8191 gives 4095 and 12287 gives 1. The multiples 0, 4096, 8192, 12288 and 16384 stay
  // as they are. Negative 16-bit angles also go through 4096 minus the angle, so 0xFFFF, being -1,
  // gives 4097, and 0x18000, being -32768, gives 36864, which wraps to -28672.
  const Case cases[] = {
      {0, 0},         {1, 4095},     {4095, 1},      {4096, 4096},   {4097, 1},
      {8191, 4095},   {8192, 8192},  {8193, 4095},   {12287, 1},     {12288, 12288},
      {12289, 1},     {16383, 4095}, {16384, 16384}, {0xFFFF, 4097}, {0x18000, -28672},
  };
  for (const Case& c : cases) {
    const Result result = offset(10, {0, 0, 0}, {1, 1, 1}, 0, c.angle, {0, 0, 0});
    EXPECT_EQ(result.elevation, static_cast<std::uint32_t>(c.folded)) << c.angle;
  }
}

TEST_F(OffsetToward, OnlyPositiveComponentsAreCorrectedWhenTheirDifferenceIsNegative) {
  struct Case {
    std::array<std::int32_t, 3> toward;
    Vec3fValue vector;
    std::int32_t out1, out2, out3;
  };
  // Outputs: truncated x, then z, then y; z halves when dy < 0, y quarters
  // when dz < 0, each only while positive.
  const Case cases[] = {
      {{5, 5, 5}, {10.9f, 8.9f, 6.9f}, 10, 6, 8},
      {{5, -5, 5}, {10.9f, 8.9f, 6.9f}, 10, 3, 8},
      {{5, -5, 5}, {-10.9f, 8.9f, -6.9f}, -10, -6, 8},
      {{5, -5, 5}, {0, 8, 0}, 0, 0, 8},
      {{5, 5, -5}, {1, 8.9f, 6.9f}, 1, 6, 2},
      {{5, 5, -5}, {1, -8.9f, 6.9f}, 1, 6, -8},
      {{5, -5, -5}, {1, 8, 6}, 1, 3, 2},
  };
  for (const Case& c : cases) {
    // The start is the zero point, so `toward` is also the difference whose signs decide the
    // corrections. With dy and dz both negative, z = 6 is halved to 3 and y = 8 is quartered to 2,
    // while a y of -8.9 stays at -8.
    const Result result = offset(10, {0, 0, 0}, c.toward, 0, 0, c.vector);
    EXPECT_EQ(result.out1, c.out1);
    EXPECT_EQ(result.out2, c.out2);
    EXPECT_EQ(result.out3, c.out3);
  }
}

TEST_F(OffsetToward, AnOffsetAlongTheDiagonalOfTheGround) {
  // dx = dz = 10, dy = 0: azimuth an eighth of a turn, elevation 0.
  const std::uint32_t outs = guest_buffer(12);
  // Called directly, without the fakes that offset() installs. The length 0x10064 counts as its
  // low word 100, and 100 times the cosine of 45 degrees is 70.7, cut to 70 on both ground axes.
  game_call<GameFn::map3d_offset_toward>(outs, outs + 4, outs + 8, 0x10064u, 3, 4, 5, 13, 4, 15);
  EXPECT_EQ(rd32(outs), 70u);
  EXPECT_EQ(rd32(outs + 4), 0u);
  EXPECT_EQ(rd32(outs + 8), 70u);
}
