/*
 * Tests the backdrop: a table of points that is filled from a seeded generator, shifted and turned
 * with the camera, wrapped at bounds and plotted as small pixel patterns in the 3D window. A
 * frame's step goes through backdrop_points_draw, which takes the camera's turn since the last
 * drawn frame, has the table moved and drawn, and notes the camera for the next frame. Several
 * tests enter below it, with a turn set by hand, and replace a function further down to read what
 * reaches it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/flight/backdrop_points.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/space_test.h"
#include "tests/support/video_fixture.h"

namespace {

// The game's data: the bounds W and H, K, D, the four wrap corrections and
// the two reference vectors.
constexpr std::uint32_t kBoundW = 0x567748;
constexpr std::uint32_t kBoundH = 0x56774C;
constexpr std::uint32_t kUnitsPerAngle = 0x4FB9D4;
constexpr std::uint32_t kUnitWidth = 0x4FB9DC;
constexpr std::uint32_t kWrapCorrections = 0x4FB9E0;
constexpr std::uint32_t kReferenceP = 0x567768;
constexpr std::uint32_t kReferenceQ = 0x567774;

constexpr float kW = 100.0f;
constexpr float kH = 80.0f;
// Shift of a point for one unit of yaw: 16383 units give 163.83.
constexpr double kK = 0.01;
// The 3D window: columns 10 to 50, rows 10 to 40, centre (30, 25).
constexpr std::int32_t kLeft = 10;
constexpr std::int32_t kTop = 10;
constexpr std::int32_t kRight = 50;
constexpr std::int32_t kBottom = 40;
constexpr std::int32_t kCentreX = 30;
constexpr std::int32_t kCentreY = 25;

struct Plotted {
  std::int32_t x, y;
  std::uint32_t kind;
  friend bool operator==(const Plotted&, const Plotted&) = default;
};

struct Pixel {
  std::int32_t x, y;
  std::uint32_t colour;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Replaces the game's bounds, scale and window with small round numbers. The table it allocates is
// not yet the game's own: move_and_draw passes it along, while free and the frame's step go
// through kBackdropPoints, which a test must set first.
class Backdrop : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    wrf32(kBoundW, kW);
    wrf32(kBoundH, kH);
    wrf64(kUnitsPerAngle, kK);
    // Equal to the window's width of 40, so offsets from the centre are drawn unscaled unless a
    // test changes it.
    wrf32(kUnitWidth, static_cast<float>(kRight - kLeft));
    poke_floats(kWrapCorrections, {-2 * kW, 2 * kW, -2 * kH, 2 * kH});
    poke_floats(kReferenceP, {1.0f, 0.0f, 0.0f});
    poke_floats(kReferenceQ, {0.0f, 0.0f, 1.0f});
    const SpaceViewLayout window = kSpaceViewLayout;
    window.left().set(kLeft);
    window.top().set(kTop);
    window.right().set(kRight);
    window.bottom().set(kBottom);
    window.width().set(kRight - kLeft);
    window.height().set(kBottom - kTop);
    table_ = allocate(kBackdropTableBytes);
  }

  void set_point(std::uint32_t index, std::int32_t kind, float x, float y) const {
    const BackdropPoint point = backdrop_point(table_, index);
    point.kind().set(kind);
    point.x().set(x);
    point.y().set(y);
  }
  // Every point of the table off the window, below the wrap bounds.
  void park_points() const {
    // (-100, -80) lies exactly on the lower bounds, which are not wrapped, and would land at pixel
    // (-70, -55), so without a turn a parked point neither moves nor draws. Kind 2 takes no random
    // number either.
    for (std::uint32_t i = 0; i < kBackdropPointCount; ++i) set_point(i, 2, -kW, -kH);
  }
  // Writes the turn where move_and_draw reads it, in place of the camera_turn_update that comes
  // before it in a full frame.
  void set_turn(std::uint32_t yaw, std::uint32_t pitch, std::uint32_t roll) const {
    camera().rotation().angle(0).set(yaw);
    camera().rotation().angle(1).set(pitch);
    camera().rotation().angle(2).set(roll);
  }
  void move_and_draw() const { game_call<GameFn::backdrop_points_move_and_draw>(table_); }
  std::vector<Plotted> plotted() const {
    std::vector<Plotted> out;
    for (const NeighbourCall& call : calls_of(GameFn::backdrop_point_plot))
      out.push_back({static_cast<std::int32_t>(call.arguments[0]),
                     static_cast<std::int32_t>(call.arguments[1]), call.arguments[2]});
    return out;
  }
  std::vector<Pixel> pixels() const {
    std::vector<Pixel> out;
    for (const NeighbourCall& call : calls_of(GameFn::put_pixel_clipped))
      out.push_back({static_cast<std::int32_t>(call.arguments[0]),
                     static_cast<std::int32_t>(call.arguments[1]), call.arguments[2]});
    return out;
  }

  std::uint32_t table_ = 0;
};

TEST_F(Backdrop, EveryBackdropFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::backdrop_points_create, GameFn::backdrop_points_fill,
      GameFn::backdrop_points_free,   GameFn::backdrop_points_draw,
      GameFn::camera_turn_update,     GameFn::matrix_to_view_angles,
      GameFn::backdrop_points_move_and_draw, GameFn::backdrop_point_plot,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// The table's life.

TEST_F(Backdrop, CreateFillsTheTableFromTheGeneratorSeededWith1212) {
  // A different seed beforehand makes sure that the match below comes from the seeding in create.
  game_call<GameFn::srand>(1u);
  game_call<GameFn::backdrop_points_create>();
  const std::uint32_t table = kBackdropPoints.get();
  ASSERT_NE(table, 0u);
  ASSERT_EQ(g_shell_fakes.allocs.back().size, kBackdropTableBytes);

  game_call<GameFn::srand>(kBackdropSeed);
  for (std::uint32_t i = 0; i < kBackdropPointCount; ++i) {
    const BackdropPoint point = backdrop_point(table, i);
    // The generator must be asked in the order kind, x, y for a point, as another order would
    // shift the values that follow. With the bounds 100 and 80, a draw of 150 means x 50 or y 70.
    const auto kind = static_cast<std::int32_t>(game_call<GameFn::random_range>(12u));
    const float x = static_cast<float>(
        static_cast<std::int32_t>(game_call<GameFn::random_range>(1904u)) - kW);
    const float y = static_cast<float>(
        static_cast<std::int32_t>(game_call<GameFn::random_range>(1904u)) - kH);
    ASSERT_EQ(point.kind().get(), kind) << "point " << i;
    ASSERT_EQ(point.x().get(), x) << "point " << i;
    ASSERT_EQ(point.y().get(), y) << "point " << i;
  }
}

TEST_F(Backdrop, AFailedAllocationEndsTheGameWithTheGeneratorAlreadySeeded) {
  const AssertionFailure no_memory = {0x4FB976, 0x4FB953, 0x4FB98D, 0x4FB97A, 145, 0x4FB9B1};
  arm_assertion(no_memory);
  g_shell_fakes.alloc_fails = true;
  game_call<GameFn::srand>(1u);
  expect_game_end([] { game_call<GameFn::backdrop_points_create>(); });
  expect_assertion(no_memory);
  EXPECT_EQ(kBackdropPoints.get(), 0u);

  // The first number after the failed create must be the first of kBackdropSeed, not of seed 1,
  // which shows that the seeding comes before the allocation.
  const std::uint32_t after_create = game_call<GameFn::rand>();
  game_call<GameFn::srand>(kBackdropSeed);
  EXPECT_EQ(after_create, game_call<GameFn::rand>());
}

TEST_F(Backdrop, FreeReleasesTheTable) {
  kBackdropPoints.set(table_);
  game_call<GameFn::backdrop_points_free>();
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{table_});
}

// ---------------------------------------------------------------------------
// Moving the points.

TEST_F(Backdrop, WithoutTurnPointsMoveOnlyByTheWrapAndTheTwinklingOnesStillChange) {
  fake_neighbour(GameFn::put_pixel_clipped);
  std::uint32_t next_draw = 0;
  fake_neighbour(GameFn::rand, [&](const NeighbourCall&) {
    // The two draws lie on either side of the twinkling limit: 4095 gives colour 135, 4096 gives
    // 132.
    const std::uint32_t draws[] = {4095, 4096};
    return draws[next_draw++ % 2];
  });
  park_points();
  set_point(0, 0, 1.0f, 2.0f);
  set_point(1, 2, kW, 0.0f);
  move_and_draw();
  move_and_draw();
  EXPECT_EQ(backdrop_point(table_, 0).x().get(), 1.0f);
  EXPECT_EQ(backdrop_point(table_, 0).y().get(), 2.0f);
  // Wrapped once, then left alone.
  EXPECT_EQ(backdrop_point(table_, 1).x().get(), -kW);
  // Offset (1, 2) from the centre (30, 25) is pixel (31, 27) in both frames; the colour alone
  // changes.
  EXPECT_EQ(pixels(), (std::vector<Pixel>{{31, 27, 135}, {31, 27, 132}}));
}

TEST_F(Backdrop, TheWrapMovesAPointAtTheUpperBoundButNotOneAtTheLowerOne) {
  fake_neighbour(GameFn::backdrop_point_plot);
  struct Case {
    float x, y, wrapped_x, wrapped_y;
  };
  // The kept range runs from -W up to but not including W: 100 becomes -100, while -100 stays.
  // nextafter gives the floats right beside the bounds, where a wrong comparison would show.
  const Case cases[] = {
      {-kW, -kH, -kW, -kH},
      {kW, kH, -kW, -kH},
      {std::nextafter(-kW, -1000.0f), 0.0f, std::nextafter(-kW, -1000.0f) + 2 * kW, 0.0f},
      {0.0f, std::nextafter(-kH, -1000.0f), 0.0f, std::nextafter(-kH, -1000.0f) + 2 * kH},
      {std::nextafter(kW, 0.0f), std::nextafter(kH, 0.0f), std::nextafter(kW, 0.0f),
       std::nextafter(kH, 0.0f)},
  };
  park_points();
  for (std::uint32_t i = 0; i < std::size(cases); ++i) set_point(i, 2, cases[i].x, cases[i].y);
  move_and_draw();
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(backdrop_point(table_, i).x().get(), cases[i].wrapped_x);
    EXPECT_EQ(backdrop_point(table_, i).y().get(), cases[i].wrapped_y);
  }
}

TEST_F(Backdrop, AYawTurnOfOneUnitIsTakenAsTheWholeTurnLessOneThenWrappedOnce) {
  fake_neighbour(GameFn::backdrop_point_plot);
  park_points();
  set_point(0, 2, -50.0f, 0.0f);
  set_point(1, 2, 40.0f, 0.0f);
  // One unit of yaw is negated and masked to 14 bits, giving 16383, and 16383 * 0.01 shifts by
  // 163.83. Point 0 goes from -50 to 113.83 and is wrapped by -200 to about -86.17.
  set_turn(1, 0, 0);
  move_and_draw();
  const auto shift = static_cast<float>(16383 * static_cast<long double>(kK));
  // The sum is rounded to a float before the wrap is applied and again after it; the equality
  // checks depend on these roundings.
  const auto shifted = [&](float x) { return static_cast<float>(x + shift); };
  EXPECT_EQ(backdrop_point(table_, 0).x().get(), static_cast<float>(shifted(-50.0f) - 2 * kW));
  // 40 + 163.83 is past W and is wrapped once only, still above W.
  EXPECT_EQ(backdrop_point(table_, 1).x().get(), static_cast<float>(shifted(40.0f) - 2 * kW));
  EXPECT_GT(backdrop_point(table_, 1).x().get(), -kW);
}

TEST_F(Backdrop, ARollTurnTurnsThePointsAboutTheWindowCentre) {
  fake_neighbour(GameFn::backdrop_point_plot);
  park_points();
  set_point(0, 2, 10.0f, 0.0f);
  // -(-4096) & 0x3FFF: a quarter turn, x toward y.
  set_turn(0, 0, static_cast<std::uint32_t>(-4096));
  move_and_draw();
  EXPECT_NEAR(backdrop_point(table_, 0).x().get(), 0.0f, 1e-3f);
  EXPECT_NEAR(backdrop_point(table_, 0).y().get(), 10.0f, 1e-3f);
}

TEST_F(Backdrop, APointIsDrawnOnlyWhenItsWholePatternBoxLiesInTheWindow) {
  fake_neighbour(GameFn::backdrop_point_plot);
  park_points();
  // Centres 4 pixels inside each edge, then 3.
  const float inside[][2] = {{-16, 0}, {16, 0}, {0, -11}, {0, 11}};
  const float too_near[][2] = {{-17, 0}, {17, 0}, {0, -12}, {0, 12}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    set_point(i, 3, inside[i][0], inside[i][1]);
    set_point(4 + i, 3, too_near[i][0], too_near[i][1]);
  }
  move_and_draw();
  EXPECT_EQ(plotted(), (std::vector<Plotted>{{kCentreX - 16, kCentreY, 3},
                                             {kCentreX + 16, kCentreY, 3},
                                             {kCentreX, kCentreY - 11, 3},
                                             {kCentreX, kCentreY + 11, 3}}));
}

TEST_F(Backdrop, AWiderWindowScalesTheOffsetsFromTheCentre) {
  fake_neighbour(GameFn::backdrop_point_plot);
  // The window is 40 wide, so 20 gives a factor of 2. Scaling before truncating would make 5.5
  // into 11 and -3.9 into -7.
  wrf32(kUnitWidth, 20.0f);
  park_points();
  set_point(0, 4, 5.5f, -3.9f);
  move_and_draw();
  // Truncated to 5 and -3, then doubled.
  EXPECT_EQ(plotted(), (std::vector<Plotted>{{kCentreX + 10, kCentreY - 6, 4}}));
}

TEST_F(Backdrop, EachKindDrawsItsPatternInOrder) {
  fake_neighbour(GameFn::put_pixel_clipped);
  // A draw of 0 is below the limit, so twinkling points come out in 135.
  fake_neighbour(GameFn::rand, 0u);
  struct Case {
    std::uint32_t kind;
    std::vector<Pixel> pattern;
  };
  // Kinds 1 to 6 have patterns of their own; the others tried here, 0, 7, 12 and all bits set,
  // give the single twinkling pixel. The order of the pixels is compared too.
  const Case cases[] = {
      {0, {{0, 0, 135}}},
      {1,
       {{0, 0, 135}, {-1, 0, 132}, {1, 0, 132}, {-2, 0, 130}, {2, 0, 130}, {0, 1, 130},
        {0, -1, 130}}},
      {2, {{0, 0, 161}}},
      {3, {{0, 0, 169}}},
      {4, {{0, 0, 132}, {-1, -1, 130}, {1, -1, 130}, {-1, 1, 130}, {1, 1, 130}}},
      {5, {{0, 0, 132}, {-1, 0, 130}, {1, 0, 130}, {0, 1, 130}, {0, -1, 130}}},
      {6, {{0, 0, 132}, {-1, 0, 130}, {1, 0, 130}}},
      {7, {{0, 0, 135}}},
      {12, {{0, 0, 135}}},
      {0xFFFFFFFF, {{0, 0, 135}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    clear_neighbour_calls();
    game_call<GameFn::backdrop_point_plot>(100, 200, c.kind);
    std::vector<Pixel> expected;
    for (const Pixel& p : c.pattern) expected.push_back({100 + p.x, 200 + p.y, p.colour});
    EXPECT_EQ(pixels(), expected);
    // One random number is drawn for a twinkling pixel and none otherwise. Kind 1 also has 135 in
    // its centre, but it has seven pixels and its centre is steady.
    EXPECT_EQ(calls_of(GameFn::rand).size(), c.pattern.size() == 1 && c.pattern[0].colour == 135
                                                 ? 1u
                                                 : 0u);
  }
}

// ---------------------------------------------------------------------------
// The frame's step.

TEST_F(Backdrop, TheIdentityTurnGivesThreeZeroAngles) {
  const std::uint32_t matrix = allocate(Matrix3::kBytes);
  Matrix3(matrix).set({1, 0, 0, 0, 1, 0, 0, 0, 1});
  const std::uint32_t out = allocate(12);
  // Filled with 7 so that the zeros checked below must have been written.
  wr32(out, 7);
  wr32(out + 4, 7);
  wr32(out + 8, 7);
  game_call<GameFn::matrix_to_view_angles>(out, out + 4, out + 8, matrix);
  EXPECT_EQ(rd32(out), 0u);
  EXPECT_EQ(rd32(out + 4), 0u);
  EXPECT_EQ(rd32(out + 8), 0u);
}

TEST_F(Backdrop, AfterFramesWithThePointsOffTheFirstDrawnFrameTurnsThemByTheWholeTurn) {
  fake_neighbour(GameFn::backdrop_points_move_and_draw);
  kBackdropPoints.set(table_);
  camera().view_angles().angle(0).set(100);
  game_call<GameFn::backdrop_points_draw>();
  EXPECT_EQ(kCameraPrevious.view_angles().angle(0).get(), 100u);

  kBackdropPointsOff.set(1);
  // While the points are off, the step neither moves them nor notes the camera, so the headings
  // 150, 220 and 400 leave 100 in place.
  for (const std::uint32_t heading : {150u, 220u, 400u}) {
    camera().view_angles().angle(0).set(heading);
    game_call<GameFn::backdrop_points_draw>();
  }
  EXPECT_EQ(calls_of(GameFn::backdrop_points_move_and_draw).size(), 1u);
  EXPECT_EQ(kCameraPrevious.view_angles().angle(0).get(), 100u);

  // The turn from heading 100 straight to 400, not the one from 220.
  const SpaceCamera from_first(allocate(SpaceCamera::kBytes));
  from_first.view_angles().angle(0).set(100);
  // The expected turn comes from the game's own function, called with a camera at 100 while the
  // current one stands at 400. The check against 300 allows a difference of 16 units.
  game_call<GameFn::camera_turn_update>(from_first.address());
  const std::uint32_t whole_turn = camera().rotation().angle(0).get();
  EXPECT_NEAR(static_cast<double>(whole_turn), 300.0, 16.0);

  kBackdropPointsOff.set(0);
  // Wiped so that the value checked next must come from the drawn frame.
  camera().rotation().angle(0).set(0);
  game_call<GameFn::backdrop_points_draw>();
  EXPECT_EQ(camera().rotation().angle(0).get(), whole_turn);
  EXPECT_EQ(camera().rotation().angle(1).get(), 0u);
  EXPECT_EQ(camera().rotation().angle(2).get(), 0u);
  EXPECT_EQ(calls_of(GameFn::backdrop_points_move_and_draw).back().arguments[0], table_);
  EXPECT_EQ(kCameraPrevious.view_angles().angle(0).get(), 400u);
}

TEST_F(Backdrop, WithoutCameraTheStepDoesNothing) {
  fake_neighbour(GameFn::camera_turn_update);
  fake_neighbour(GameFn::backdrop_points_move_and_draw);
  // Pointer 0 means there is no camera. Both the turn and the move are faked, and neither may be
  // recorded.
  kSpaceCameraPointer.set(0);
  game_call<GameFn::backdrop_points_draw>();
  EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});
}

TEST_F(Backdrop, OneFrameDrawsEveryPatternIntoTheFrame) {
  VideoFixture::describe_frame();
  VideoFixture::poke_drawing_image();
  // Rows of the frame are 640 bytes long. The window's pixels are zeroed first, so that what is
  // found later was drawn here.
  for (std::uint32_t y = kTop; y <= kBottom; ++y)
    for (std::uint32_t x = kLeft; x <= kRight; ++x) wr8(VideoFixture::kFrame + 640 * y + x, 0);
  // 5000 is past the twinkling limit, so the kind 12 point comes out in 132.
  fake_neighbour(GameFn::rand, 5000u);
  park_points();
  kBackdropPoints.set(table_);
  // One of each pattern across the middle row, and a twinkling one below.
  const std::int32_t kinds[] = {1, 2, 3, 4, 5, 6};
  // The centres fall on columns 15, 21, 27, 33, 39 and 45, 6 apart, so that the widest pattern, 5
  // pixels, does not touch its neighbour.
  for (std::uint32_t i = 0; i < 6; ++i)
    set_point(i, kinds[i], static_cast<float>(-15 + 6 * static_cast<std::int32_t>(i)), 0.0f);
  set_point(6, 12, 0.0f, 8.0f);
  game_call<GameFn::backdrop_points_draw>();

  // Rows 24 to 26 and 33, columns 13 to 47: '.' 0, 'a' 130, 'b' 132,
  // 'c' 135, 'r' 161, 'u' 169.
  const std::vector<std::string> golden = {
      "..a................a.a....a........",
      "abcba...r.....u.....b....aba...aba.",
      "..a................a.a....a........",
  };
  const auto colour_of = [](char c) -> std::uint8_t {
    switch (c) {
      case 'a': return 130;
      case 'b': return 132;
      case 'c': return 135;
      case 'r': return 161;
      case 'u': return 169;
      default: return 0;
    }
  };
  for (std::uint32_t row = 0; row < golden.size(); ++row) {
    const std::vector<std::uint8_t> frame = VideoFixture::frame_row(24 + row);
    std::string seen;
    for (std::uint32_t x = 13; x < 13 + golden[row].size(); ++x) {
      const std::uint8_t pixel = frame[x];
      // A colour not among the six stays '?', which the golden rows do not contain, so it shows up
      // as a mismatch.
      char c = '?';
      for (const char candidate : std::string(".abcru"))
        if (colour_of(candidate) == pixel) c = candidate;
      seen.push_back(c);
    }
    EXPECT_EQ(seen, golden[row]) << "row " << 24 + row;
  }
  EXPECT_EQ(VideoFixture::frame_row(33)[30], 132);
}

}  // namespace
