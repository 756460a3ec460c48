#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/records/render_object_records.h"
#include "game/render3d/polygon_clipper.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/clip_test.h"

namespace {

using PolygonClipper = ClipTest;

constexpr std::int32_t kClipSentinel = 0x5A5A5A5A;
constexpr std::uint32_t kScreenArrayBytes = kClipArrayRecords * ScreenVertex::kBytes;
constexpr std::uint32_t kViewArrayBytes = kClipArrayRecords * ClipVertex::kBytes;

void fill_words(std::uint32_t address, std::uint32_t bytes, std::int32_t value) {
  for (std::uint32_t offset = 0; offset < bytes; offset += 4)
    wr32(address + offset, static_cast<std::uint32_t>(value));
}

bool all_words_are(std::uint32_t address, std::uint32_t bytes, std::int32_t value) {
  for (std::uint32_t offset = 0; offset < bytes; offset += 4) {
    if (rds32(address + offset) != value) return false;
  }
  return true;
}

void fill_pair_b() {
  fill_words(kScreenClipArrayB, kScreenArrayBytes, kClipSentinel);
  fill_words(kViewClipArrayB, kViewArrayBytes, kClipSentinel);
}

// The near clipper from pair A into pair B.
std::uint32_t clip_near_into_b(std::uint32_t mode, std::uint32_t count) {
  return game_call<GameFn::clip_polygon_near>(mode, count, kScreenClipArrayA, kScreenClipArrayB,
                                              kViewClipArrayA, kViewClipArrayB);
}

// A triangle whose third corner lies behind the near plane; both its edges
// to that corner are cut halfway, at (0.5, 1, 1) and (0, 0.5, 1).
const ClipTestPoint kNearCutTriangle[] = {
    {0, 0, 3, 0, 0x10000, 0, 0x20000},
    {1, 1, 3, 0x8000, 0x20000, 0x40000, 0},
    {0, 1, -1, 0x10000, 0, 0x80000, 0x100000},
};

// The screen left clipper from pair A into pair B after the screen vertices
// were written straight into pair A, closing copy included.
std::uint32_t clip_screen_left(std::uint32_t mode, std::int32_t n, std::uint32_t count) {
  fill_words(kScreenClipArrayA + n * ScreenVertex::kBytes, ScreenVertex::kBytes, 0);
  for (std::uint32_t offset = 0; offset < ScreenVertex::kBytes; offset += 4)
    wr32(kScreenClipArrayA + n * ScreenVertex::kBytes + offset, rd32(kScreenClipArrayA + offset));
  return game_call<GameFn::clip_polygon_screen_left>(mode, count, kScreenClipArrayA,
                                                     kScreenClipArrayB);
}

void set_screen_vertices(std::span<const ScreenWords> vertices) {
  for (std::uint32_t i = 0; i < vertices.size(); ++i) {
    for (std::uint32_t word = 0; word < 7; ++word)
      wr32(kScreenClipArrayA + i * ScreenVertex::kBytes + 4 * word,
           static_cast<std::uint32_t>(vertices[i][word]));
  }
}

}  // namespace

TEST_F(PolygonClipper, APolygonWithAnEmptyMaskComesBackInArrayAWithNothingCopied) {
  const ClipTestPoint inside[] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  EXPECT_EQ(load_polygon(inside), 0u);
  fill_pair_b();
  kClipRejectWord.set(kClipSentinel);
  const std::uint32_t count = count_word(3);
  EXPECT_EQ(game_call<GameFn::clip_polygon>(0xFFFFFF01u, count), kScreenClipArrayA);
  EXPECT_EQ(rds32(count), 3);
  EXPECT_TRUE(all_words_are(kScreenClipArrayB, kScreenArrayBytes, kClipSentinel));
  EXPECT_TRUE(all_words_are(kViewClipArrayB, kViewArrayBytes, kClipSentinel));
  EXPECT_EQ(kClipRejectWord.get(), static_cast<std::uint32_t>(kClipSentinel));
}

TEST_F(PolygonClipper, ACornerBehindTheNearPlaneBecomesTwoVerticesAtZOneFinishedByTheNearRoutine) {
  load_polygon(kNearCutTriangle);
  fill_pair_b();
  kClipRejectWord.set(0x01E);
  const std::uint32_t count = count_word(3);
  EXPECT_EQ(clip_near_into_b(1, count), kOutsideBottom);
  ASSERT_EQ(rds32(count), 4);
  EXPECT_EQ(kClipRejectWord.get(), 0u);  // the first edge lies wholly inside

  // The two corners in front are copied unchanged.
  for (std::int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, i)),
              screen_words(screen_vertex(kScreenClipArrayA, i)));
    EXPECT_EQ(view_vertex(kViewClipArrayB, i).position().get(),
              view_vertex(kViewClipArrayA, i).position().get());
  }
  // From the second corner: beyond the bottom plane, so not projected.
  const ClipVertex first_cut = view_vertex(kViewClipArrayB, 2);
  EXPECT_EQ(first_cut.position().get(), (Vec3fValue{0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(first_cut.outcode().get(), kOutsideBottom);
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 2)),
            (ScreenWords{kClipSentinel, kClipSentinel, kClipSentinel, 0xC000, 0x10000, 0x60000,
                         0x80000}));
  // From the first corner: inside, projected at z = 1 with the nearest depth.
  const ClipVertex second_cut = view_vertex(kViewClipArrayB, 3);
  EXPECT_EQ(second_cut.position().get(), (Vec3fValue{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(second_cut.outcode().get(), 0u);
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 3)),
            (ScreenWords{160, 164, 0xFFFFF, 0x8000, 0x8000, 0x40000, 0x90000}));
  // The ring is closed with a full copy of the first record.
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 4)),
            screen_words(screen_vertex(kScreenClipArrayB, 0)));
  EXPECT_EQ(rd32(view_vertex(kViewClipArrayB, 4).outcode().address()),
            rd32(view_vertex(kViewClipArrayB, 0).outcode().address()));
}

namespace {

struct RightClipperCall {
  int calls = 0;
  std::uint32_t mode, in_screen, out_screen, in_view, out_view;
  std::int32_t count;
};
RightClipperCall g_right_clipper_call;

// Stands for the right clipper: records its call, lets the polygon through
// unchanged and announces no further plane.
std::uint32_t recording_right_clipper(std::uint32_t mode, std::uint32_t count,
                                      std::uint32_t in_screen, std::uint32_t out_screen,
                                      std::uint32_t in_view, std::uint32_t out_view) {
  g_right_clipper_call = {
      g_right_clipper_call.calls + 1, mode, in_screen, out_screen, in_view, out_view, rds32(count)};
  kClipRejectWord.set(0);
  return 0;
}

}  // namespace

TEST_F(PolygonClipper,
       TheNearStepDropsAPolygonWhoseVerticesAllLieRightOfTheViewUnlessAnEdgeStaysInside) {
  const ScopedGameFunction right(GameFn::clip_polygon_right,
                                 &game_function<&recording_right_clipper>);
  g_right_clipper_call = {};
  // One corner in front, right of the right plane; both cut vertices too.
  const ClipTestPoint one_in_front[] = {{10, 0, 5}, {10, 0, -1}, {11, 1, -1}};
  EXPECT_EQ(load_polygon(one_in_front), kOutsideNear | kOutsideRight);
  std::uint32_t count = count_word(3);
  EXPECT_EQ(game_call<GameFn::clip_polygon>(0u, count), 0u);
  EXPECT_EQ(rds32(count), 3);
  EXPECT_EQ(kClipRejectWord.get(), kOutsideRight);
  EXPECT_EQ(g_right_clipper_call.calls, 0);

  // Two corners in front: the edge between them clears the reject word and
  // the polygon goes on to the right clipper, from pair B into pair A.
  const ClipTestPoint two_in_front[] = {{10, 0, 5}, {10, 1, 5}, {10, 0, -1}};
  load_polygon(two_in_front);
  count = count_word(3);
  EXPECT_EQ(game_call<GameFn::clip_polygon>(0xFFFFFFE6u, count), kScreenClipArrayA);
  EXPECT_EQ(rds32(count), 4);
  EXPECT_EQ(g_right_clipper_call.calls, 1);
  EXPECT_EQ(g_right_clipper_call.mode, 6u);
  EXPECT_EQ(g_right_clipper_call.count, 4);
  EXPECT_EQ(g_right_clipper_call.in_screen, kScreenClipArrayB);
  EXPECT_EQ(g_right_clipper_call.out_screen, kScreenClipArrayA);
  EXPECT_EQ(g_right_clipper_call.in_view, kViewClipArrayB);
  EXPECT_EQ(g_right_clipper_call.out_view, kViewClipArrayA);
}

TEST_F(PolygonClipper, TheScreenLeftClipperCutsOnlyEdgesThatStrictlyCrossTheBound) {
  constexpr std::int32_t kLeft = 10;
  kCamera.left_bound().set(kLeft);
  // An edge from left - 3 to left + 5 gains a vertex at the bound, its other
  // values 5/8 of the way from the end at left + 5.
  const ScreenWords crossing[] = {
      {kLeft - 3, 20, 1000, 0, 0, 0, 0},
      {kLeft + 5, 236, 2000, 0x10000, 0x8000, 0x80000, 8},
      {kLeft + 5, 100, 3000, 0, 0, 0, 0},
  };
  set_screen_vertices(crossing);
  fill_pair_b();
  std::uint32_t count = count_word(3);
  // The kept second vertex lies below the view.
  EXPECT_EQ(clip_screen_left(1, 3, count), kOutsideScreenBottom);
  ASSERT_EQ(rds32(count), 4);
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 0)),
            (ScreenWords{kLeft, 236 - 135, 2000 - 625, 0x6000, 0x3000, 0x30000, 3}));
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 1)), crossing[1]);
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 2)), crossing[2]);
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 3)),
            (ScreenWords{kLeft, 100 - 50, 3000 - 1250, 0, 0, 0, 0}));
  EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, 4)),
            screen_words(screen_vertex(kScreenClipArrayB, 0)));

  // Vertices on the bound are inside and kept alone: neither the edge into
  // one nor the edge out of one gains a vertex.
  const ScreenWords touching[] = {
      {kLeft - 3, 20, 1000, 0, 0, 0, 0},
      {kLeft, 30, 1000, 0, 0, 0, 0},
      {kLeft + 5, 40, 1000, 0, 0, 0, 0},
      {kLeft, 50, 1000, 0, 0, 0, 0},
  };
  set_screen_vertices(touching);
  fill_pair_b();
  count = count_word(4);
  EXPECT_EQ(clip_screen_left(1, 4, count), 0u);
  ASSERT_EQ(rds32(count), 3);
  for (std::int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, i)), touching[i + 1]);
}

TEST_F(PolygonClipper, AVertexOnTheRightPlaneCountsAsOutsideAndOneOnTheLeftPlaneAsInside) {
  // (2.515625, 0.5, 2) lies exactly on the right plane: both edges through
  // it are cut, at its own position.
  const ClipTestPoint on_right[] = {{0, 0, 2}, {2.515625f, 0.5f, 2}, {0, 1, 4}};
  load_polygon(on_right);
  fill_pair_b();
  std::uint32_t count = count_word(3);
  kClipRejectWord.set(0x018);
  game_call<GameFn::clip_polygon_right>(0u, count, kScreenClipArrayA, kScreenClipArrayB,
                                        kViewClipArrayA, kViewClipArrayB);
  ASSERT_EQ(rds32(count), 4);
  EXPECT_EQ(view_vertex(kViewClipArrayB, 0).position().get(), (Vec3fValue{0, 0, 2}));
  for (std::int32_t i = 1; i <= 2; ++i) {
    const Vec3fValue made = view_vertex(kViewClipArrayB, i).position().get();
    EXPECT_NEAR(made[0], 2.515625f, 1e-5f);
    EXPECT_NEAR(made[1], 0.5f, 1e-5f);
    EXPECT_NEAR(made[2], 2.0f, 1e-5f);
    // Projected one past the right bound by the right plane's routine.
    EXPECT_EQ(view_vertex(kViewClipArrayB, i).outcode().get(), kOutsideScreenRight);
    EXPECT_EQ(screen_vertex(kScreenClipArrayB, i).sx().get(), 321);
  }
  EXPECT_EQ(view_vertex(kViewClipArrayB, 3).position().get(), (Vec3fValue{0, 1, 4}));

  // (-2.5, 0.5, 2) lies exactly on the left plane: kept as it is.
  const ClipTestPoint on_left[] = {{0, 0, 2}, {-2.5f, 0.5f, 2}, {0, 1, 4}};
  load_polygon(on_left);
  count = count_word(3);
  game_call<GameFn::clip_polygon_left>(0u, count, kScreenClipArrayA, kScreenClipArrayB,
                                       kViewClipArrayA, kViewClipArrayB);
  ASSERT_EQ(rds32(count), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayB, i)),
              screen_words(screen_vertex(kScreenClipArrayA, i)));
  }
}

TEST_F(PolygonClipper, NewVerticesGetExactlyTheAttributeWordsTheirPolygonModeMakesValid) {
  struct Case {
    std::uint32_t mode;
    bool fog, light, texture;
  };
  const Case cases[] = {
      {0, false, false, false},  {4, false, true, false},  {3, true, true, false},
      {8, true, false, true},    {10, false, false, true}, {1, true, true, true},
      {12, false, false, false},
  };
  // The near cut at (0, 0.5, 1) and the screen left cut at the bound, with
  // every attribute word their modes carry.
  const ScreenWords near_cut{0x8000, 0x8000, 0x40000, 0x90000};
  const ScreenWords left_cut{0x6000, 0x3000, 0x30000, 3};
  const ScreenWords crossing[] = {
      {-3, 20, 1000, 0, 0, 0, 0}, {5, 236, 2000, 0x10000, 0x8000, 0x80000, 8}, {5, 100, 3000}};
  for (const Case& c : cases) {
    const auto expected = [&](const ScreenWords& cut) {
      return std::array{c.fog ? cut[0] : kClipSentinel, c.light ? cut[1] : kClipSentinel,
                        c.texture ? cut[2] : kClipSentinel, c.texture ? cut[3] : kClipSentinel};
    };
    const auto attributes = [](const ScreenVertex& vertex) {
      return std::array{vertex.fog_level().get(), vertex.light_level().get(), vertex.u().get(),
                        vertex.v().get()};
    };
    load_polygon(kNearCutTriangle);
    fill_pair_b();
    clip_near_into_b(c.mode, count_word(3));
    EXPECT_EQ(attributes(screen_vertex(kScreenClipArrayB, 3)), expected(near_cut))
        << "near, mode " << c.mode;
    EXPECT_EQ(screen_vertex(kScreenClipArrayB, 3).sx().get(), 160);

    set_screen_vertices(crossing);
    fill_pair_b();
    clip_screen_left(c.mode, 3, count_word(3));
    EXPECT_EQ(attributes(screen_vertex(kScreenClipArrayB, 0)), expected(left_cut))
        << "screen left, mode " << c.mode;
    EXPECT_EQ(screen_vertex(kScreenClipArrayB, 0).depth().get(), 1375);
  }
}

namespace {

// Guest memory around the clip arrays and globals, filled with a pattern so
// that a stray write of any value shows.
constexpr std::uint32_t kWatchedStart = 0x600000;
constexpr std::uint32_t kWatchedEnd = 0x670000;
// The four arrays lie back to back, followed by the reject word.
constexpr std::uint32_t kClipArraysStart = kViewClipArrayB;
constexpr std::uint32_t kClipArraysEnd = kClipRejectWord.address() + 4;
static_assert(kScreenClipArrayB == kViewClipArrayB + kViewArrayBytes &&
              kScreenClipArrayA == kScreenClipArrayB + kScreenArrayBytes &&
              kViewClipArrayA == kScreenClipArrayA + kScreenArrayBytes &&
              kClipRejectWord.address() == kViewClipArrayA + kViewArrayBytes);

bool is_clip_state(std::uint32_t address) {
  return (address >= kClipArraysStart && address < kClipArraysEnd) ||
         (address >= kPolygonClipMask.address() && address < kPolygonClipMask.address() + 4);
}

// Around the arrays and around the mask.
void fill_watched_pattern() {
  for (const auto& [start, end] :
       {std::pair{0x650000u, 0x670000u}, std::pair{0x636800u, 0x636B00u}}) {
    for (std::uint32_t address = start; address < end; ++address) {
      if (!is_clip_state(address)) wr8(address, static_cast<std::uint8_t>(0xA5 ^ address));
    }
  }
}

std::vector<std::uint8_t> watched_bytes() {
  return peek_bytes(kWatchedStart, kWatchedEnd - kWatchedStart);
}

// The first watched address outside the arrays and the two globals whose
// byte differs, 0 for none.
std::uint32_t first_stray_write(const std::vector<std::uint8_t>& before) {
  const std::vector<std::uint8_t> after = watched_bytes();
  for (std::uint32_t address = kWatchedStart; address < kWatchedEnd; ++address) {
    if (!is_clip_state(address) &&
        after[address - kWatchedStart] != before[address - kWatchedStart])
      return address;
  }
  return 0;
}

}  // namespace

TEST_F(PolygonClipper, RandomPolygonsComeBackAsClosedRingsInsideTheViewAndTouchNothingElse) {
  fill_watched_pattern();
  std::vector<std::uint8_t> before = watched_bytes();
  std::mt19937 random(50);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<std::int32_t> level(0, 0x20000);
  const auto random_point = [&] {
    const float z = random() % 4 == 0 ? -5.0f + 6.0f * (unit(random) + 1.0f) / 2.0f
                                      : 1.0f + 39.0f * (unit(random) + 1.0f) / 2.0f;
    return ClipTestPoint{unit(random) * 2.0f * std::fabs(z) + unit(random) * 2.0f,
                         unit(random) * 1.6f * std::fabs(z) + unit(random) * 2.0f,
                         z,
                         level(random),
                         level(random),
                         level(random) * 8,
                         level(random) * 8};
  };
  int clipped = 0, dropped = 0;
  for (int polygon = 0; polygon < 4000; ++polygon) {
    // Focal scales above the focal length put the side planes further out,
    // and the screen planes cut more.
    if (polygon == 2000) {
      EXPECT_EQ(first_stray_write(before), 0u);
      ProjectionPlanes::horizontal_scale.set(1.5 * kClipTestFocalScale);
      ProjectionPlanes::vertical_scale.set(2.0 * kClipTestFocalScale);
      before = watched_bytes();
    }
    const std::int32_t n = 3 + polygon % 2;
    std::vector<ClipTestPoint> points;
    for (std::int32_t i = 0; i < n; ++i) points.push_back(random_point());
    if (load_polygon(points) == 0) continue;
    const std::uint32_t count = count_word(n);
    const std::uint32_t result =
        game_call<GameFn::clip_polygon>(static_cast<std::uint32_t>(polygon) & 0x1F, count);
    if (result == 0) {
      ++dropped;
      EXPECT_EQ(rds32(count), n);
      continue;
    }
    ++clipped;
    ASSERT_TRUE(result == kScreenClipArrayA || result == kScreenClipArrayB) << polygon;
    const std::int32_t clipped_count = rds32(count);
    ASSERT_GE(clipped_count, 3) << polygon;
    ASSERT_LE(clipped_count, kMostClippedVertices) << polygon;
    EXPECT_EQ(screen_words(screen_vertex(result, clipped_count)),
              screen_words(screen_vertex(result, 0)))
        << polygon;
    for (std::int32_t i = 0; i < clipped_count; ++i) {
      const ScreenVertex vertex = screen_vertex(result, i);
      EXPECT_TRUE(vertex.sx().get() >= kClipTestLeft && vertex.sx().get() <= kClipTestRight &&
                  vertex.sy().get() >= kClipTestTop && vertex.sy().get() <= kClipTestBottom)
          << "polygon " << polygon << " vertex " << i << " at " << vertex.sx().get() << ", "
          << vertex.sy().get();
    }
  }
  EXPECT_GT(clipped, 1000);
  EXPECT_GT(dropped, 100);
  EXPECT_EQ(first_stray_write(before), 0u);
}

TEST_F(PolygonClipper, BadCoordinatesNeverLeadToWritesOutsideTheClipState) {
  fill_watched_pattern();
  const std::vector<std::uint8_t> before = watched_bytes();
  constexpr float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3e38f,
                            -3e38f,
                            1e-30f};
  std::mt19937 random(5010);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int polygon = 0; polygon < 2000; ++polygon) {
    std::vector<ClipTestPoint> points;
    for (int i = 0; i < 3 + polygon % 2; ++i) {
      ClipTestPoint point{unit(random) * 40,
                          unit(random) * 40,
                          unit(random) * 20,
                          static_cast<std::int32_t>(random()),
                          static_cast<std::int32_t>(random()),
                          static_cast<std::int32_t>(random()),
                          static_cast<std::int32_t>(random())};
      if (random() % 2 == 0) (&point.x)[random() % 3] = kBad[random() % std::size(kBad)];
      points.push_back(point);
    }
    load_polygon(points);
    const std::uint32_t count = count_word(static_cast<std::int32_t>(points.size()));
    if (game_call<GameFn::clip_polygon>(static_cast<std::uint32_t>(polygon), count) != 0) {
      EXPECT_GE(rds32(count), 3);
      EXPECT_LE(rds32(count), kMostClippedVertices);
    }
  }
  EXPECT_EQ(first_stray_write(before), 0u);
}

namespace {

// n points around a circle that passes behind the near plane and beyond
// every side of the view.
std::vector<ClipTestPoint> ring_around_the_view(std::int32_t n) {
  std::vector<ClipTestPoint> points;
  for (std::int32_t i = 0; i < n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n;
    points.push_back({static_cast<float>(10 * std::cos(angle)),
                      static_cast<float>(10 * std::sin(angle)),
                      static_cast<float>(3 + 8 * std::cos(angle))});
  }
  return points;
}

// n points, every other one behind the near plane.
std::vector<ClipTestPoint> star_through_the_near_plane(std::int32_t n) {
  std::vector<ClipTestPoint> points;
  for (std::int32_t i = 0; i < n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n;
    const double radius = i % 2 == 0 ? 2.0 : 0.5;
    points.push_back({static_cast<float>(radius * std::cos(angle)),
                      static_cast<float>(radius * std::sin(angle)), i % 2 == 0 ? -1.0f : 3.0f});
  }
  return points;
}

}  // namespace

TEST_F(PolygonClipper, PolygonsOfUpToFortyVerticesAreClippedAndLargerOnesRefused) {
  std::vector<ClipTestPoint> points = ring_around_the_view(41);
  EXPECT_NE(load_polygon(points) & kOutsideNear, 0u);
  fill_pair_b();
  std::uint32_t count = count_word(41);
  EXPECT_EQ(game_call<GameFn::clip_polygon>(1u, count), 0u);
  EXPECT_EQ(rds32(count), 41);
  EXPECT_TRUE(all_words_are(kScreenClipArrayB, kScreenArrayBytes, kClipSentinel));

  points = ring_around_the_view(40);
  load_polygon(points);
  count = count_word(40);
  const std::uint32_t result = game_call<GameFn::clip_polygon>(1u, count);
  ASSERT_NE(result, 0u);
  EXPECT_GE(rds32(count), 3);
  EXPECT_LE(rds32(count), kMostClippedVertices);
}

TEST_F(PolygonClipper, APolygonWhoseClippedRingWouldOverflowTheArraysIsDropped) {
  // Twenty points behind the near plane between twenty in front: the near
  // cut alone would make sixty vertices.
  const std::vector<ClipTestPoint> star = star_through_the_near_plane(40);
  load_polygon(star);
  std::vector<ScreenWords> input;
  for (std::int32_t i = 0; i <= 40; ++i)
    input.push_back(screen_words(screen_vertex(kScreenClipArrayA, i)));
  fill_watched_pattern();
  const std::vector<std::uint8_t> before = watched_bytes();
  const std::uint32_t count = count_word(40);
  EXPECT_EQ(game_call<GameFn::clip_polygon>(1u, count), 0u);
  EXPECT_EQ(rds32(count), 40);
  for (std::int32_t i = 0; i <= 40; ++i)
    EXPECT_EQ(screen_words(screen_vertex(kScreenClipArrayA, i)),
              input[static_cast<std::size_t>(i)]);
  EXPECT_EQ(first_stray_write(before), 0u);
}
