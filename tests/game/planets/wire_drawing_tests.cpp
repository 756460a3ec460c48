/*
 * Checks the wire drawing of the 3D map by running the game functions with the line drawing and
 * the clip setting recorded. Expected lines are laid out as 3D end points, projected by the same
 * view and turned into the calls that should draw them, so a test can compare whole call lists,
 * order and colour included. The recorder, the fake heap and the view are shared state: a test
 * that runs several cases clears what it counts before each one. Heap checks cover both the sizes
 * of the buffers and the bounds of what is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/map_scene.h"
#include "game/planets/wire_box.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/planets/planet_map_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Point3 = std::array<std::int32_t, 3>;

// End points in map units, before projection. Their order matters, since `from` gives the first
// two arguments of the expected call and calls are compared exactly.
struct Line3 {
  Point3 from, to;
};

// The map drawers with the line drawing and the clip rectangle recorded,
// seen straight on from the origin of the map with scale 10.
class WireDrawing : public PlanetMapTest {
 protected:
  void SetUp() override {
    PlanetMapTest::SetUp();
    // The number is how many arguments are recorded: four screen coordinates and the colour here,
    // the address of the rectangle in the next call.
    recorder_.fake(GameFn::draw_line_in_clip, 5);
    recorder_.fake(GameFn::set_clip_rect, 1);
    set_view(0, 0, {0, 0, 0}, {320, 240}, 10);
    // Holds the guest address of the four words, not the rectangle itself, so tests compare the
    // clip argument as an address.
    clip_ = words({0, 0, 639, 479});
  }

  // The call that draws the 3D line as the view projects it.
  RecordedCall drawn(const Line3& line, std::uint32_t colour) {
    const ScreenXY a = project(line.from[0], line.from[1], line.from[2]);
    const ScreenXY b = project(line.to[0], line.to[1], line.to[2]);
    // Widens with the sign kept, as the recorded arguments are: a screen coordinate of -5 becomes
    // 0xFFFFFFFB, not 0xFFFB.
    const auto word = [](std::int16_t value) { return static_cast<std::uint32_t>(value); };
    return {GameFn::draw_line_in_clip, {word(a.x), word(a.y), word(b.x), word(b.y), colour}};
  }
  std::vector<RecordedCall> drawn(const std::vector<Line3>& lines, std::uint32_t colour) {
    std::vector<RecordedCall> calls;
    for (const Line3& line : lines) calls.push_back(drawn(line, colour));
    return calls;
  }
  // Gives every line drawn since the recorder was last cleared, so a second draw without a clear
  // would add to the first.
  std::vector<RecordedCall> lines() const {
    return recorder_.calls_of(GameFn::draw_line_in_clip);
  }

  // The corner goes into the argument list as three words by value. The casts keep the bits of
  // negative coordinates, so -10 is passed as 0xFFFFFFF6.
  void draw_box(std::uint32_t walls, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                std::int32_t s, const Point3& corner) {
    game_call<GameFn::map3d_draw_wire_box>(
        walls, nx, ny, nz, s,
        GuestByValue<3>{{static_cast<std::uint32_t>(corner[0]),
                         static_cast<std::uint32_t>(corner[1]),
                         static_cast<std::uint32_t>(corner[2])}},
        clip_);
  }
  // Uses the same count on each axis, cells of 20 and the corner at 0. Eight cells therefore span
  // 0 to 160, the numbers that the expected scene lines are written with.
  void draw_scene(std::int32_t n, const Point3& levels) {
    game_call<GameFn::map3d_draw_wire_scene>(n, n, n, 20, GuestByValue<3>{{0, 0, 0}}, clip_,
                                             levels[0], levels[1], levels[2]);
  }

  GameCallRecorder recorder_;
  std::uint32_t clip_ = 0;
};

// The grid line family k of a box of cells, as its lines run.
std::vector<Line3> box_family(int family, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                              std::int32_t s, const Point3& c) {
  const auto [x0, y0, z0] = c;
  // The far corner of the box. With corner (-10, 3, 2), five cells and s = 4 it is (10, 23, 22).
  const std::int32_t xt = x0 + nx * s, yt = y0 + ny * s, zt = z0 + nz * s;
  std::vector<Line3> lines;
  // Each family is counted along the axis it steps over, not the one its lines run along: family 0
  // runs along x and steps over y, so it takes ny.
  const std::int32_t counts[6] = {ny, nx, ny, nz, nz, nx};
  // The end is included because n cells have n + 1 borders: 8 cells give 9 lines, 0 cells give
  // one, and a negative count gives none.
  for (std::int32_t k = 0; k <= counts[family]; ++k) {
    const std::int32_t step = k * s;
    // Families 0 and 1 lie on the plane z = zt, 2 and 3 on x = x0, 4 and 5 on y = y0. Each pair
    // crosses to form the grid of one wall.
    switch (family) {
      case 0: lines.push_back({{x0, y0 + step, zt}, {xt, y0 + step, zt}}); break;
      case 1: lines.push_back({{x0 + step, y0, zt}, {x0 + step, yt, zt}}); break;
      case 2: lines.push_back({{x0, y0 + step, z0}, {x0, y0 + step, zt}}); break;
      case 3: lines.push_back({{x0, y0, z0 + step}, {x0, yt, z0 + step}}); break;
      case 4: lines.push_back({{x0, y0, z0 + step}, {xt, y0, z0 + step}}); break;
      default: lines.push_back({{x0 + step, y0, z0}, {x0 + step, y0, zt}}); break;
    }
  }
  return lines;
}

// Joins the families of the chosen walls in drawing order. With walls = 6 and 8 cells it takes
// families 0, 1, 4 and 5, which makes 4 * 9 = 36 lines.
std::vector<Line3> box_lines(std::uint32_t walls, std::int32_t nx, std::int32_t ny,
                             std::int32_t nz, std::int32_t s, const Point3& corner) {
  std::vector<Line3> lines;
  // Rows stand in the order of the bits, which is not the order of the families: bit 1 draws
  // families 2 and 3 before bit 2 draws 0 and 1.
  const struct {
    std::uint32_t bit;
    int first, second;
  } wall_families[] = {{1, 2, 3}, {2, 0, 1}, {4, 4, 5}};
  for (const auto& wall : wall_families) {
    if ((walls & wall.bit) == 0) continue;
    for (const int family : {wall.first, wall.second}) {
      const auto family_lines = box_family(family, nx, ny, nz, s, corner);
      lines.insert(lines.end(), family_lines.begin(), family_lines.end());
    }
  }
  return lines;
}

}  // namespace

TEST_F(WireDrawing, EachWallDrawsItsTwoLineFamiliesInColour134InTheOrderOfItsBit) {
  // `count` is the number of points of all six families, whatever walls are drawn: 6 families * 9
  // lines * 2 ends = 108 for 8 cells, 72 for 5. `lines` counts just the chosen walls. The case
  // 0x101 draws the same as 1, so the higher bit is ignored.
  struct Case {
    std::uint32_t walls;
    std::int32_t n, s;
    Point3 corner;
    std::uint32_t count;
    std::size_t lines;
  };
  const Case cases[] = {
      {7, 8, 20, {0, 0, 0}, 108, 54},   {7, 5, 4, {-10, 3, 2}, 72, 36},
      {1, 8, 20, {0, 0, 0}, 108, 18},   {2, 8, 20, {0, 0, 0}, 108, 18},
      {4, 5, 4, {0, 0, 0}, 72, 12},     {6, 8, 20, {0, 0, 0}, 108, 36},
      {0x101, 8, 20, {0, 0, 0}, 108, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walls);
    recorder_.clear();
    // Empties the allocation list as well, so that indexes 0 and 1 below are the first two buffers
    // of this case.
    reset_shell_heap_fakes(/*guarded=*/true);
    draw_box(c.walls, c.n, c.n, c.n, c.s, c.corner);
    EXPECT_EQ(lines().size(), c.lines);
    EXPECT_EQ(lines(), drawn(box_lines(c.walls, c.n, c.n, c.n, c.s, c.corner), 134));
    ASSERT_GE(g_shell_fakes.allocs.size(), 2u);
    // A point takes three 32-bit words, and its screen position takes two 16-bit ones.
    EXPECT_EQ(g_shell_fakes.allocs[0].size, c.count * 12);
    EXPECT_EQ(g_shell_fakes.allocs[1].size, c.count * 4);
    expect_heap_clean();
  }
}

TEST_F(WireDrawing, NoWallsStillProjectsTheGridAndSetsTheClip) {
  draw_box(0, 8, 8, 8, 20, {0, 0, 0});
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::set_clip_rect),
            (std::vector<RecordedCall>{{GameFn::set_clip_rect, {clip_}}}));
  ASSERT_EQ(g_shell_fakes.allocs.size(), 3u);
  EXPECT_EQ(g_shell_fakes.allocs[2].size, 108u * 12);  // the projection's own buffer
  // The screen points keep the projection of the grid's first point, the
  // start of the far wall's first line.
  EXPECT_EQ(screen_xy_at(g_shell_fakes.blocks[1].address), project(0, 0, 160));
  expect_heap_clean();
}

TEST_F(WireDrawing, NoCellsAlongXGiveLinesOfNoLengthAndSingleCrossLines) {
  // Moves the view off the corner. Seen straight on from the corner, the z lines through it would
  // also shrink to one point and spoil the count of 6.
  set_view(0, 0, {-50, -50, -50}, {320, 240}, 10);
  draw_box(7, 0, 2, 2, 20, {0, 0, 0});
  EXPECT_EQ(lines(), drawn(box_lines(7, 0, 2, 2, 20, {0, 0, 0}), 134));
  std::size_t points = 0;
  for (const RecordedCall& line : lines()) {
    if (line.arguments[0] == line.arguments[2] && line.arguments[1] == line.arguments[3]) ++points;
  }
  // With ny = nz = 2, families 0 and 4 have three lines each, and their two ends coincide because
  // x0 equals xt.
  EXPECT_EQ(points, 6u);  // the three lines each of the far z wall and the y wall along x
}

TEST_F(WireDrawing, ACornerNear32767WrapsItsFarEndTo16Bits) {
  // Places the view at the corner itself, so the near end of the first line falls on the screen
  // centre, x = 320.
  set_view(0, 0, {32760, 0, 0}, {320, 240}, 10);
  draw_box(2, 1, 1, 1, 20, {32760, 0, 0});
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[0].arguments[0], 320u);
  // The far end is 32760 + 20 = 32780, which is -32756 in 16 bits, so it lands left of the centre
  // instead of right.
  EXPECT_LT(static_cast<std::int16_t>(lines()[0].arguments[2]), 320);
}

TEST_F(WireDrawing, CellNumbersThatOutrunTheBuffersWriteNothingOutsideThem) {
  struct Case {
    std::int32_t nx, ny, nz;
  };
  // Counts chosen so that a plain sum misleads. 0x10008, 8 and -0x10000 + 8 add up to 24 just as
  // 8, 8, 8 do, yet the x families would have 65545 lines. With 16383 the six families need 4 *
  // 16386 = 65544 points, more than 16 bits can count.
  for (const Case& c : {Case{-5, 8, 8}, Case{16383, 0, 0}, Case{-1, 0, 0}, Case{-3, 0, 0},
                        Case{0x10008, 8, -0x10000 + 8}}) {
    SCOPED_TRACE(c.nx);
    reset_shell_heap_fakes(/*guarded=*/true);
    draw_box(7, c.nx, c.ny, c.nz, 20, {0, 0, 0});
    expect_heap_clean();
  }
}

TEST_F(WireDrawing, AFewCellsStillLeaveTheSceneRoomForItsFramesAndANegativeCountEndsTheGame) {
  draw_scene(1, {0, 0, 0});
  // One cell each way needs just 6 * 2 * 2 = 24 points, but the buffers hold 36, the point count
  // the scene hands to each frame.
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 36u * 12);
  EXPECT_EQ(g_shell_fakes.allocs[1].size, 36u * 4);
  expect_heap_clean();
  EXPECT_THROW(draw_box(7, -10, 0, 0, 20, {0, 0, 0}), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{6, kWireBoxPointsNoMemoryMessage, 0xFFFFFFFF}}));
}

TEST_F(WireDrawing, AFailedAllocationEndsTheGameWithCode6BeforeAnythingIsDrawn) {
  struct Case {
    bool scene;
    std::uint32_t failing_size, message;
  };
  const Case cases[] = {
      {false, 108 * 12, kWireBoxPointsNoMemoryMessage},
      {false, 108 * 4, kWireBoxScreenNoMemoryMessage},
      {true, 108 * 12, kWireScenePointsNoMemoryMessage},
      {true, 108 * 4, kWireSceneScreenNoMemoryMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    g_service_fakes.fatals.clear();
    // Picks the failing buffer by its size: 1296 bytes for the points, 432 for the screen
    // positions. The first allocation has to succeed for the second message to be reached.
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) { return size == c.failing_size; };
    EXPECT_THROW(c.scene ? draw_scene(8, {0, 0, 0}) : draw_box(7, 8, 8, 8, 20, {0, 0, 0}),
                 GuestProgramExit);
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{6, c.message, 0xFFFFFFFF}}));
    EXPECT_TRUE(lines().empty());
  }
}

namespace {

// The scene's grid lines: the families of the box layout through the
// planes of the levels, in the scene's drawing order F3, F4, F1, F2, F5, F6.
std::vector<Line3> scene_grid_lines(const Point3& levels) {
  // A level names a cell, and the plane runs through its middle: level 2 gives 20 * 2 + 10 = 50,
  // halfway between the grid lines at 40 and 60.
  const std::int32_t xl = 20 * levels[0] + 10, yl = 20 * levels[1] + 10,
                     zl = 20 * levels[2] + 10;
  std::vector<Line3> lines;
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{xl, 20 * k, 0}, {xl, 20 * k, 160}});
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{xl, 0, 20 * k}, {xl, 160, 20 * k}});
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{0, 20 * k, zl}, {160, 20 * k, zl}});
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{20 * k, 0, zl}, {20 * k, 160, zl}});
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{0, yl, 20 * k}, {160, yl, 20 * k}});
  for (std::int32_t k = 0; k <= 8; ++k) lines.push_back({{20 * k, yl, 0}, {20 * k, yl, 160}});
  return lines;
}

// The lines of a frame on the plane z = zl with its lines along x (T1):
// the inner lines' ticks, then the first and the last line whole.
std::vector<Line3> frame_lines_along_x(std::int32_t zl) {
  std::vector<Line3> lines;
  // Each of the seven inner lines shows only 6 units at either end, giving 14 ticks. With the two
  // whole outer lines a frame has 16 lines.
  for (std::int32_t j = 1; j <= 7; ++j) {
    lines.push_back({{0, 20 * j, zl}, {6, 20 * j, zl}});
    lines.push_back({{154, 20 * j, zl}, {160, 20 * j, zl}});
  }
  lines.push_back({{0, 0, zl}, {160, 0, zl}});
  lines.push_back({{0, 160, zl}, {160, 160, zl}});
  return lines;
}

}  // namespace

TEST_F(WireDrawing, TheSceneDrawsItsGridThenTheCubeFacesThenSixFramesInTheirColours) {
  for (const Point3 levels : {Point3{0, 0, 0}, Point3{7, 7, 7}, Point3{2, 5, 3}}) {
    SCOPED_TRACE(levels[0]);
    recorder_.clear();
    reset_shell_heap_fakes(/*guarded=*/true);
    draw_scene(8, levels);
    const std::vector<RecordedCall> all = lines();
    const std::vector<RecordedCall> grid = drawn(scene_grid_lines(levels), 130);
    // Six families of nine lines make the 54 grid lines, and the frames take 96 more. Asking for
    // more than that also keeps the unsigned subtraction for `faces` from wrapping.
    ASSERT_GT(all.size(), grid.size() + 6 * 16);
    EXPECT_EQ(std::vector<RecordedCall>(all.begin(), all.begin() + 54), grid);
    // Counts lines, not faces. The number of visible faces depends on the view, so the frames are
    // located from this value.
    const std::size_t faces = all.size() - 54 - 6 * 16;
    EXPECT_EQ(faces % 4, 0u);
    for (std::size_t i = 54; i < 54 + faces; ++i) EXPECT_EQ(all[i].arguments[4], 173u);
    const std::uint32_t frame_colours[6] = {196, 196, 164, 164, 213, 213};
    for (std::size_t frame = 0; frame < 6; ++frame) {
      for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(all[54 + faces + 16 * frame + i].arguments[4], frame_colours[frame]);
      }
    }
    const auto first_frame = all.begin() + static_cast<std::ptrdiff_t>(54 + faces);
    EXPECT_EQ(std::vector<RecordedCall>(first_frame, first_frame + 16),
              drawn(frame_lines_along_x(20 * levels[2] + 10), 196));
    EXPECT_EQ(g_shell_fakes.allocs[0].size, 108u * 12);
    expect_heap_clean();
  }
}

TEST_F(WireDrawing, TheSceneHandsEachFrameItsTwoPaletteIndexesOfWhichOnlyTheFirstIsDrawn) {
  // Replacing the frame function keeps its lines from being drawn and exposes the arguments it is
  // handed, including the second colour, which never shows up in the recorded lines.
  recorder_.fake(GameFn::map3d_draw_tick_frame, 6);
  draw_scene(8, {0, 0, 0});
  const auto frames = recorder_.calls_of(GameFn::map3d_draw_tick_frame);
  ASSERT_EQ(frames.size(), 6u);
  const std::uint32_t colours[6][2] = {{196, 194}, {196, 194}, {164, 162},
                                       {164, 162}, {213, 215}, {213, 215}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(frames[i].arguments[0], 36u);
    EXPECT_EQ(frames[i].arguments[3], clip_);
    EXPECT_EQ(frames[i].arguments[4], colours[i][0]);
    EXPECT_EQ(frames[i].arguments[5], colours[i][1]);
  }
}

TEST_F(WireDrawing, CubeFacesSplitBetweenModesZeroAndOneAndEdgeOnFacesGoToModeZero) {
  // Straight on from the cube's corner: the faces x = 0 and y = 0 are seen
  // exactly edge-on.
  const std::vector<Line3> face_x0 = {{{0, 0, 160}, {0, 160, 160}},
                                      {{0, 160, 160}, {0, 160, 0}},
                                      {{0, 160, 0}, {0, 0, 0}},
                                      {{0, 0, 0}, {0, 0, 160}}};
  // The mode is taken from the low byte alone, so 0x100 acts as mode 0 and draws in colour 173.
  game_call<GameFn::map3d_draw_cube_faces>(0x100);
  const std::vector<RecordedCall> front = lines();
  const std::vector<RecordedCall> edge_on = drawn(face_x0, 173);
  // Searches for the four edges as one unbroken run, since other faces may be drawn before or
  // after this one.
  EXPECT_NE(std::search(front.begin(), front.end(), edge_on.begin(), edge_on.end()), front.end());

  for (const Point3 angles : {Point3{0, 0, 0}, Point3{30, 20, 0}, Point3{200, -70, 0}}) {
    // Looks from the middle of the cube, whose sides are 160 long.
    set_view(angles[0], angles[1], {80, 80, 80}, {320, 240}, 1920);
    std::size_t faces = 0;
    for (const std::uint32_t mode : {0u, 1u, 2u, 0xFFu}) {
      recorder_.clear();
      game_call<GameFn::map3d_draw_cube_faces>(mode);
      const std::vector<RecordedCall> drawn_lines = lines();
      EXPECT_EQ(drawn_lines.size() % 4, 0u);
      for (const RecordedCall& line : drawn_lines) {
        EXPECT_EQ(line.arguments[4], mode == 0 ? 173u : 132u);
      }
      // Adds up the faces of modes 0 and 1 over one view. A total of 6 means that no face is lost
      // or drawn by both; other modes draw nothing.
      if (mode <= 1) faces += drawn_lines.size() / 4;
      else EXPECT_TRUE(drawn_lines.empty()) << mode;
    }
    EXPECT_EQ(faces, 6u) << angles[0];
  }
}
