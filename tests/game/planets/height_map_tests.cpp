/*
 * Checks the midpoint subdivision that fills the 256 by 256 height map, mainly against a separate
 * host model that must agree byte for byte. Height 0 means a point not yet set, so the map has to
 * be zeroed before each comparison, and points set beforehand survive. Both sides start from the
 * same seed, and every displaced point uses one random number, so one draw too many or too few
 * changes everything after it. Other tests wrap the displacement function to record its inputs and
 * results, or call the subdivision directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/planets/height_map.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"

namespace {

constexpr std::uint32_t kTestWorkMap = 0x00400000;
// Rows stay 256 bytes apart for narrower maps too, so a map of width 16 fills only the top left
// corner.
constexpr int kReferenceStride = 256;

// The height map as the description states it, on a host copy of the map,
// with the library's generator written out again.
class ReferenceHeightMap {
 public:
  ReferenceHeightMap(std::uint32_t seed, int width, int amplitude, int levels)
      : seed_(seed), width_(width), amplitude_(amplitude), levels_(levels) {}

  // Draws the top height before the bottom one and gives each to both end columns, so the left and
  // right edges meet at the corners before the subdivision starts.
  std::vector<std::uint8_t> generate() {
    const int last = width_ - 1;
    const auto top = corner();
    const auto bottom = corner();
    at(0, 0) = at(last, 0) = top;
    at(0, last) = at(last, last) = bottom;
    subdivide(0, 0, last, last);
    return map_;
  }

 private:
  // Advances the seed modulo 2^32 and returns bits 16 to 30, a value from 0 to 32767. Seed 1 gives
  // 16838 first.
  int draw() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
  }
  std::uint8_t& at(int x, int y) {
    return map_[static_cast<std::size_t>(kReferenceStride * y + x)];
  }
  // With 256 levels a draw of 32767 gives 127 * 255 = 32385, which shifted by 7 is 253, plus 1
  // makes 254. A small draw gives 1, so a corner is never 0 and never looks unset.
  std::uint8_t corner() {
    return static_cast<std::uint8_t>(((draw() / levels_ * (levels_ - 1)) >> 7) + 1);
  }

  // The height that a point of column W - 1 in the upper half or of column 0
  // in the lower half takes from the other column, or -1.
  int joined(int x, int y) {
    // The middle row belongs to both halves: at width 256 and y = 128, column 255 looks at column
    // 0 and column 0 looks at column 255. The result may be 0 when the other point is not set yet,
    // and that 0 is copied as well.
    if (x == width_ - 1 && y <= width_ / 2) return at(0, y);
    if (x == 0 && y >= width_ / 2) return at(width_ - 1, y);
    return -1;
  }

  int displace(int xa, int ya, int xm, int ym, int xb, int yb) {
    // The displacement grows with the distance between the ends. Amplitude 8, a draw of 32767 and
    // ends 255 apart give 8 * 16384 * 255 >> 18 = 127.
    const int d = (amplitude_ * (draw() - 16383) * (std::abs(xa - xb) + std::abs(ya - yb))) >> 18;
    int h = std::clamp(d + ((at(xb, yb) + at(xa, ya) + 1) >> 1), 1, levels_ - 1);
    // The joined height replaces the result only after the draw above, so a copied point uses up a
    // random number like any other.
    if (joined(xm, ym) >= 0) h = joined(xm, ym);
    at(xm, ym) = static_cast<std::uint8_t>(h);
    return h;
  }

  int midpoint(int xa, int ya, int xm, int ym, int xb, int yb) {
    // Neighbouring rectangles share edges, so a midpoint is often set already; it is then returned
    // without a draw.
    return at(xm, ym) != 0 ? at(xm, ym) : displace(xa, ya, xm, ym, xb, yb);
  }

  void subdivide(int x0, int y0, int x1, int y1) {
    // Both sides must be down to one step before the recursion ends, so a long rectangle of a
    // single column is still split.
    if (x1 - x0 <= 1 && y1 - y0 <= 1) return;
    const int xm = (x0 + x1) >> 1;
    const int ym = (y0 + y1) >> 1;
    const int sum = midpoint(x0, y0, xm, y0, x1, y0) + midpoint(x1, y0, x1, ym, x1, y1) +
                    midpoint(x0, y1, xm, y1, x1, y1) + midpoint(x0, y0, x0, ym, x0, y1);
    // The centre is the rounded mean of the four edge midpoints and takes no draw: 10, 11, 11 and
    // 11 sum to 43, and 45 >> 2 is 11.
    if (at(xm, ym) == 0)
      at(xm, ym) = static_cast<std::uint8_t>(joined(xm, ym) >= 0 ? joined(xm, ym) : (sum + 2) >> 2);
    // The quarters go top left, top right, bottom right, bottom left. Another order would hand the
    // random numbers to other points and change the map.
    subdivide(x0, y0, xm, ym);
    subdivide(xm, y0, x1, ym);
    subdivide(xm, ym, x1, y1);
    subdivide(x0, ym, xm, y1);
  }

  std::uint32_t seed_;
  int width_, amplitude_, levels_;
  // Starts as all zeros, which is what marks every point as unset.
  std::vector<std::uint8_t> map_ = std::vector<std::uint8_t>(kReferenceStride * kReferenceStride);
};

// One displacement as the game saw it: its points, the heights at its ends
// and at m before it, and its result.
struct Displacement {
  std::int32_t xa, ya, xm, ym, xb, yb;
  std::uint8_t height_a, height_b, height_before;
  std::int32_t height;
};

std::vector<Displacement> g_displacements;

std::uint8_t work_map_height(std::int32_t x, std::int32_t y) {
  return rd8(surface_map_point(kTestWorkMap, x, y));
}

std::int32_t recording_displace_point(std::int32_t xa, std::int32_t ya, std::int32_t xm,
                                      std::int32_t ym, std::int32_t xb, std::int32_t yb) {
  // The three heights are read before the real function runs, because it overwrites the height at
  // m.
  Displacement seen{xa,
                    ya,
                    xm,
                    ym,
                    xb,
                    yb,
                    work_map_height(xa, ya),
                    work_map_height(xb, yb),
                    work_map_height(xm, ym),
                    0};
  seen.height = height_displace_point(xa, ya, xm, ym, xb, yb);
  g_displacements.push_back(seen);
  return seen.height;
}

// The service of sound and music draws from the library's generator, as
// music that picks its next track does.
void drawing_service(std::uint32_t) {
  crt_rand();
  crt_rand();
}

// A map of the given width in the work map, the background service drawing
// numbers of its own.
class HeightMap : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    kSurfaceWorkMap.set(kTestWorkMap);
    set_map(256, 8.0f, 256);
    fakes_.install(GameFn::service_sound_and_ui, &game_function<&drawing_service>);
  }

  // The width goes both into the view and into the global. A scale of 1 makes the amplitude equal
  // to the base given here.
  static void set_map(std::int16_t width, float amplitude, std::int32_t levels) {
    view().width().set(width);
    kSurfaceWidth.set(width);
    kHeightAmplitudeBase.set(amplitude);
    kHeightScale.set(1.0f);
    kHeightLevels.set(levels);
  }

  void record_displacements() {
    g_displacements.clear();
    fakes_.install(GameFn::height_displace_point, &game_function<&recording_displace_point>);
  }

  static std::vector<std::uint8_t> work_map() { return peek_bytes(kTestWorkMap, kSurfaceMapBytes); }

  static void generate(std::uint32_t seed) {
    crt_srand(seed);
    game_call<GameFn::height_map_generate>(kTestView);
  }
};

TEST_F(HeightMap, TheWholeMapIsTheOneTheDescriptionGives) {
  struct Case {
    std::int16_t width;
    float amplitude;
    std::int32_t levels;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {256, 8.0f, 256, 1},
      {256, 40.0f, 256, 77},
      {256, 3.0f, 200, 12345},
      {16, 2.0f, 100, 5},
  };
  for (const Case& c : cases) {
    // Heights left by the previous case would count as set points and be kept, so the map is
    // cleared first.
    poke_bytes(kTestWorkMap, std::vector<std::uint8_t>(kSurfaceMapBytes, 0));
    set_map(c.width, c.amplitude, c.levels);
    generate(c.seed);
    const auto amplitude = static_cast<int>(c.amplitude);
    EXPECT_EQ(work_map(), ReferenceHeightMap(c.seed, c.width, amplitude, c.levels).generate())
        << "width " << c.width << ", seed " << c.seed;
  }
}

TEST_F(HeightMap, EveryDisplacedPointTakesOneDrawAndNoCentreTakesAny) {
  count_draws();
  record_displacements();
  // Points already set when the map is made keep their heights.
  const std::int32_t preset[][2] = {{64, 64}, {100, 3}, {255, 200}, {7, 255}};
  for (const auto& point : preset) wr8(surface_map_point(kTestWorkMap, point[0], point[1]), 99);

  generate(4);

  // The two extra draws are those of the corner heights.
  EXPECT_EQ(draws(), 2 + g_displacements.size());
  EXPECT_GT(g_displacements.size(), 30000u);
  for (const Displacement& d : g_displacements) {
    ASSERT_EQ(d.height_before, 0) << "a set point was displaced again at " << d.xm << ", " << d.ym;
  }
  for (const auto& point : preset) EXPECT_EQ(work_map_height(point[0], point[1]), 99);
}

TEST_F(HeightMap, RowsZeroAndTheLastStartEqualInTheJoinedColumnsAndHeightsStayInRange) {
  record_displacements();
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    poke_bytes(kTestWorkMap, std::vector<std::uint8_t>(kSurfaceMapBytes, 0));
    g_displacements.clear();
    // An amplitude of 60 is large enough for each seed to push some points past both limits, which
    // the last two checks rely on.
    set_map(256, 60.0f, 256);
    generate(seed);
    EXPECT_EQ(work_map_height(0, 0), work_map_height(255, 0)) << seed;
    EXPECT_EQ(work_map_height(0, 255), work_map_height(255, 255)) << seed;
    for (const std::int32_t row : {0, 255}) {
      EXPECT_GE(work_map_height(0, row), 1) << seed;
      EXPECT_LE(work_map_height(0, row), 254) << seed;
    }
    // Points of the joined columns copy the other column, even where that is
    // not set yet (the whole map's test covers them); every other displaced
    // point is clamped into range.
    std::int32_t lowest = 255;
    // The two limits start at the wrong ends of the range, so the first displaced point replaces
    // them.
    std::int32_t highest = 1;
    for (const Displacement& d : g_displacements) {
      if ((d.xm == 255 && d.ym <= 128) || (d.xm == 0 && d.ym >= 128)) continue;
      lowest = std::min(lowest, d.height);
      highest = std::max(highest, d.height);
    }
    EXPECT_EQ(lowest, 1) << "clamped from below, seed " << seed;
    EXPECT_EQ(highest, 255) << "clamped from above, seed " << seed;
  }
}

TEST_F(HeightMap, WithoutAmplitudeAPointIsTheRoundedUpMeanOfItsEnds) {
  record_displacements();
  // A scale of 0 makes the amplitude 0, which leaves just the mean of the ends. Ends of 10 and 15
  // give 26 >> 1 = 13.
  kHeightScale.set(0.0f);
  game_call<GameFn::height_map_generate>(kTestView);
  EXPECT_EQ(kHeightAmplitude.get(), 0);
  std::size_t checked = 0;
  for (const Displacement& d : g_displacements) {
    const bool joined = (d.xm == 255 && d.ym <= 128) || (d.xm == 0 && d.ym >= 128);
    if (joined) continue;
    ASSERT_EQ(d.height, std::max(1, (d.height_a + d.height_b + 1) >> 1)) << d.xm << ", " << d.ym;
    ++checked;
  }
  EXPECT_GT(checked, 30000u);
}

TEST_F(HeightMap, AOneColumnRectangleIsSplitDownItsLength) {
  count_draws();
  // The subdivision is called without the map's entry function, which otherwise sets the amplitude
  // and the shift, so both are set by hand.
  kHeightAmplitude.set(0);
  kHeightShift.set(18);
  wr8(surface_map_point(kTestWorkMap, 254, 0), 10);
  wr8(surface_map_point(kTestWorkMap, 254, 4), 30);

  game_call<GameFn::height_subdivide>(254, 0, 254, 4);

  std::vector<std::uint8_t> expected(kSurfaceMapBytes, 0);
  // Row 2 becomes (10 + 30 + 1) >> 1 = 20, then row 1 becomes 15 and row 3 becomes 25. The left
  // and right edges are the same column, so the second look at each finds it set.
  const std::uint8_t column[] = {10, 15, 20, 25, 30};
  for (std::uint32_t y = 0; y < 5; ++y) expected[256 * y + 254] = column[y];
  EXPECT_EQ(work_map(), expected);
  EXPECT_EQ(draws(), 3u) << "rows 2, 1 and 3 are displaced; the rest were set";
}

TEST_F(HeightMap, TheAmplitudeIsTheExtendedProductTruncated) {
  recorder_.fake(GameFn::height_subdivide, 4);
  struct Case {
    float base, scale;
    std::int32_t amplitude;
  };
  // 2.5 times 1.1 is about 2.75 and is cut to 2, and the negative product to -2. The third product
  // is 2^31, one more than a signed 32-bit integer holds, and it and the NaN both give the
  // smallest integer.
  const Case cases[] = {
      {2.5f, 1.1f, 2},
      {-2.5f, 1.1f, -2},
      {16777216.0f, 128.0f, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    kHeightAmplitudeBase.set(c.base);
    kHeightScale.set(c.scale);
    game_call<GameFn::height_map_generate>(kTestView);
    EXPECT_EQ(kHeightAmplitude.get(), c.amplitude) << c.base << " x " << c.scale;
    EXPECT_EQ(kHeightShift.get(), 18u);
  }
  EXPECT_EQ(recorder_.calls_of(GameFn::height_subdivide).back().arguments,
            (std::vector<std::uint32_t>{0, 0, 255, 255}));
}

TEST_F(HeightMap, NoHeightLevelsIsADivideErrorOfTheMapsEntry) {
  kHeightLevels.set(0);
  EXPECT_EXIT(game_call<GameFn::height_map_generate>(kTestView), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 004588fb"), std::string::npos);
}

}  // namespace
