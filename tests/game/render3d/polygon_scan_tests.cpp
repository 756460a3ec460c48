// The polygon scan set-up: the fan of triangles, the corner order, the edges
// and slopes, the coverage with the edge advances, the gradients, the choice
// of routines and the translucency, with a span routine of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_object_records.h"
#include "game/render3d/polygon_scan.h"
#include "game/records/render_window.h"
#include "game/records/depth_buffer.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/screen_corners.h"

namespace {

// Drives the polygon scan through its guest entry points and checks what it hands to a span
// routine. The fixture fills the camera, depth buffer and routine tables in guest memory, and
// scan() pokes the corners and calls an entry. The scan then reaches test_span_routine, which
// copies the edge record and span state, walks the rows through the chosen edge-advance routine
// and counts pixels. Those findings live in three globals, so a test that scans repeatedly clears
// the ones it compares. Values that survive the walk are read straight from the edge record
// afterwards.
constexpr std::uint32_t kScanFirstPixel = 0x000A0000;
// The same value serves as line pitch and depth pitch, so a row number can be recovered from a
// screen address by dividing by 1000.
constexpr std::int32_t kScanLinePitch = 1000;
constexpr std::int32_t kScanRows = 480;
constexpr std::uint32_t kScanDepthBuffer = 0x00800000;
constexpr std::uint32_t kScanVertices = 0x00300000;

// What the test's span routine saw when it was called.
struct SpanCall {
  // These are copied on entry, before the first edge advance, because walking the rows moves
  // values such as the light row, the texel and the depth step.
  std::uint32_t mode_word, edge_advance, left_step, left_turn, return_address;
  std::int32_t rows_1, rows_2, xl, xr, slope_tb, slope_tm, slope_mb, row_budget;
  std::uint32_t screen_row, depth_row, row_flag, texture_stepping;
  std::uint32_t light_row, fog_row, texel;
  std::int32_t depth_step;
};

// One entry per triangle that reached the span routine, so its size is the number of triangles
// drawn.
std::vector<SpanCall> g_scan_span_calls;
// Times each pixel (column, row) was covered.
std::map<std::pair<std::int32_t, std::int32_t>, int> g_scan_covered;
// Kept apart from the covered pixels because a row can be walked with no width: at a pointed top
// corner xl equals xr, and the row is visited without covering a pixel.
std::set<std::int32_t> g_scan_rows_visited;

// A span routine that follows the protocol: columns xl >> 16 to
// (xr >> 16) - 1 of the row, then one edge-advance call per row.
std::uint32_t test_span_routine() {
  const EdgeRecord edge{SpanState::edge_record.get()};
  // The fields are pushed in the declaration order of SpanCall, since the braces initialise by
  // position. The word at esp is the return address, which tells the tests which start routine
  // made the call.
  g_scan_span_calls.push_back({edge.mode_word().get(),
                               SpanState::edge_advance.get(),
                               SpanState::left_step_routine.get(),
                               SpanState::left_turn_routine.get(),
                               rd32(g_cpu.esp),
                               edge.rows_1().get(),
                               edge.rows_2().get(),
                               edge.xl().get(),
                               edge.xr().get(),
                               edge.slope_tb().get(),
                               edge.slope_tm().get(),
                               edge.slope_mb().get(),
                               SpanState::row_budget.get(),
                               SpanState::screen_row.get(),
                               SpanState::depth_row.get(),
                               SpanState::row_flag.get(),
                               SpanState::texture_stepping.get(),
                               edge.light().row().get(),
                               edge.fog().row().get(),
                               edge.texel().get(),
                               edge.depth_step().get()});
  // The division drops what is left of the row: with a view offset of 24 and top row 7, 7024 /
  // 1000 still gives 7.
  auto row =
      static_cast<std::int32_t>((SpanState::screen_row.get() - kScanFirstPixel) / kScanLinePitch);
  // The guard ends the walk after 4096 rows, so an edge advance that never returned zero would
  // fail a test instead of hanging it.
  for (int guard = 0; guard < 4096; ++guard, ++row) {
    g_scan_rows_visited.insert(row);
    // The end column is excluded. With xl = 0 and xr = 10 << 16, columns 0 to 9 are counted, and
    // the neighbour that starts at 10 takes that column.
    for (std::int32_t c = edge.xl().get() >> 16; c < edge.xr().get() >> 16; ++c)
      ++g_scan_covered[{c, row}];
    // The advance is called after a row is counted, and zero means there is no further row. It
    // also moves xl and xr in the edge record, which the next turn of the loop reads afresh.
    if (game_call_address(SpanState::edge_advance.get()) == 0) break;
  }
  return 0x5A;
}

using Corner = ScreenCorner;

// Each test starts from the same guest state: view offset 0, detail level 0, a depth buffer
// present, and span tables that lead to the test's routine whatever the mode.
class PolygonScan : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    g_scan_span_calls.clear();
    g_scan_covered.clear();
    g_scan_rows_visited.clear();
    kRenderWindow.first_pixel().set(kScanFirstPixel);
    kCamera.view_offset().set(0);
    kCamera.line_pitch().set(kScanLinePitch);
    kCamera.buffer_height().set(kScanRows);
    kCamera.depth_pitch().set(kScanLinePitch);
    kDetailLevel.set(0);
    DepthBuffer::base.set(kScanDepthBuffer);
    // The guest address of span_group1_kind1 now leads to the test's routine, so writing that
    // address into a table entry is enough to select it.
    fakes_.install(GameFn::span_group1_kind1, &game_function<&test_span_routine>);
    // The eight tables lie one after another and are filled as one array, so a test that doesn't
    // care about the choice of routine can use any mode.
    for (std::uint32_t k = 0; k < 8 * kSpanRoutineTableEntries; ++k)
      wr32(kSpanRoutineTables + 4 * k, guest_address_of(GameFn::span_group1_kind1));
    poke_left_edge_tables();
  }

  static void poke_left_edge_tables() {
    // The position in this array is the table index. Neighbouring modes may share a pair, so the
    // order and the repeats both matter: mode 10, used by several tests, takes the
    // step_left_edge_t pair.
    const std::array<std::pair<GameFn, GameFn>, 12> routines = {{
        {GameFn::step_left_edge_none, GameFn::turn_left_edge_none},
        {GameFn::step_left_edge_lft, GameFn::turn_left_edge_lft},
        {GameFn::step_left_edge_lft, GameFn::turn_left_edge_lft},
        {GameFn::step_left_edge_lf, GameFn::turn_left_edge_lf},
        {GameFn::step_left_edge_l, GameFn::turn_left_edge_l},
        {GameFn::step_left_edge_lt, GameFn::turn_left_edge_lt},
        {GameFn::step_left_edge_lt, GameFn::turn_left_edge_lt},
        {GameFn::step_left_edge_l, GameFn::turn_left_edge_l},
        {GameFn::step_left_edge_ft, GameFn::turn_left_edge_ft},
        {GameFn::step_left_edge_ft, GameFn::turn_left_edge_ft},
        {GameFn::step_left_edge_t, GameFn::turn_left_edge_t},
        {GameFn::step_left_edge_t, GameFn::turn_left_edge_t},
    }};
    for (std::uint32_t mode = 0; mode < routines.size(); ++mode) {
      wr32(kLeftStepRoutineTable + 4 * mode, guest_address_of(routines[mode].first));
      wr32(kLeftTurnRoutineTable + 4 * mode, guest_address_of(routines[mode].second));
    }
  }

  // The colour argument doubles as the picture's address in the textured tests. The corner count
  // is taken from the vector, so it can't disagree with the corners poked into memory.
  static void scan(GameFn entry, const std::vector<Corner>& corners, std::uint32_t mode_word = 0,
                   std::int32_t translucency = 0, std::uint32_t colour = 7) {
    game_call_address(guest_address_of(entry), poke_screen_corners(kScanVertices, corners), colour, mode_word,
                      static_cast<std::int32_t>(corners.size()), translucency);
  }

 private:
  GameFunctionFakes fakes_;
};

}  // namespace

// T, M and B are the top, middle and bottom corners. The same results are expected for all six
// input orders, so corners level in y need a fixed ranking too: in the flat-top and flat-bottom
// cases the left one comes first.
TEST_F(PolygonScan, ThePartsTrianglesInEveryCornerOrderGetTheirEdgesSlopesAndRows) {
  struct Case {
    std::array<Corner, 3> corners;
    // The expected value is (Bx - Tx)(My - Ty) - (Mx - Tx)(By - Ty). For the flat top that is 5 x
    // 0 - 10 x 10 = -100; a negative area means M lies right of the long edge T-B, which sets the
    // orientation to 1.
    std::int32_t area;
    bool right;
    // Positions and slopes are 16.16 fixed point, so 5 columns over 10 rows is 0x8000. The budget
    // is one more than the rows to draw: 10 + 10 + 1 = 21 in the second case.
    std::int32_t rows_1, rows_2, xl, xr, slope_tb, slope_tm, slope_mb, budget;
    std::size_t rows_covered;
  };
  const Case cases[] = {
      // Flat top: T (0, 0), M (10, 0), B (5, 10).
      {{{{0, 0}, {10, 0}, {5, 10}}}, -100, true, 0, 10, 0, 10 << 16, 0x8000, 0, -0x8000, 11, 10},
      {{{{10, 0}, {0, 10}, {10, 20}}},
       200,
       false,
       10,
       10,
       10 << 16,
       10 << 16,
       0,
       -0x10000,
       0x10000,
       21,
       20},
      // Flat bottom: M (0, 6), B (10, 6).
      {{{{5, 0}, {0, 6}, {10, 6}}},
       60,
       false,
       6,
       0,
       5 << 16,
       5 << 16,
       0x10000 * 5 / 6,
       -0x10000 * 5 / 6,
       0,
       7,
       6},
  };
  for (const Case& c : cases) {
    std::array<int, 3> order = {0, 1, 2};
    do {
      SCOPED_TRACE(testing::Message() << c.area << ": " << order[0] << order[1] << order[2]);
      // Cleared once per corner order and not per entry, so the row count checked below is for the
      // union of both entries; an extra row from either one would show.
      g_scan_rows_visited.clear();
      for (const GameFn entry : {GameFn::scan_polygon, GameFn::scan_polygon_no_depth}) {
        g_scan_span_calls.clear();
        scan(entry, {c.corners[order[0]], c.corners[order[1]], c.corners[order[2]]}, 0x80 | 10);
        EXPECT_EQ(ScanTriangle::area.get(), c.area);
        EXPECT_EQ(ScanTriangle::orientation.get(), c.right ? 1u : 0u);
        ASSERT_EQ(g_scan_span_calls.size(), 1u);
        const SpanCall& s = g_scan_span_calls[0];
        // The orientation is reported to the span routine as bit 0x40 of the mode word, while the
        // caller's 0x80 and mode 10 pass through unchanged.
        EXPECT_EQ(s.mode_word, 0x80u | 10 | (c.right ? 0x40u : 0));
        EXPECT_EQ((std::array{s.rows_1, s.rows_2, s.xl, s.xr}),
                  (std::array{c.rows_1, c.rows_2, c.xl, c.xr}));
        EXPECT_EQ(s.slope_tb, c.slope_tb);
        // An edge with no rows has no slope to divide out, so its field is left unchecked.
        if (c.rows_1 != 0) {
          EXPECT_EQ(s.slope_tm, c.slope_tm);
        }
        if (c.rows_2 != 0) {
          EXPECT_EQ(s.slope_mb, c.slope_mb);
        }
        EXPECT_EQ(s.row_budget, c.budget);
        const bool depth = entry == GameFn::scan_polygon;
        const GameFn advance =
            depth ? (c.right ? GameFn::advance_edges_right_depth : GameFn::advance_edges_left_depth)
                  : (c.right ? GameFn::advance_edges_right : GameFn::advance_edges_left);
        EXPECT_EQ(s.edge_advance, guest_address_of(advance));
        EXPECT_EQ(s.left_step, guest_address_of(GameFn::step_left_edge_t));
        EXPECT_EQ(s.left_turn, guest_address_of(GameFn::turn_left_edge_t));
        EXPECT_EQ(s.return_address,
                  guest_address_of(depth ? GameFn::start_spans_depth : GameFn::start_spans));
      }
      EXPECT_EQ(g_scan_rows_visited.size(), c.rows_covered);
      EXPECT_EQ(*g_scan_rows_visited.begin(), 0);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// A fan of n corners gives n - 2 triangles around the first corner, and those of zero area never
// reach the span routine. In the last case (0,0), (5,0), (9,0) is dropped and (0,0), (9,0), (4,6)
// is still drawn.
TEST_F(PolygonScan, TheFanDrawsEveryTriangleButTheCollinearOnes) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    std::size_t span_calls;
  };
  const Case cases[] = {
      {"count 3", {{0, 0}, {4, 0}, {0, 4}}, 1},
      {"quad", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2},
      {"one row", {{0, 3}, {4, 3}, {9, 3}}, 0},
      {"collinear", {{0, 0}, {2, 2}, {5, 5}}, 0},
      {"coinciding", {{3, 3}, {3, 3}, {8, 1}}, 0},
      {"collinear first of two", {{0, 0}, {5, 0}, {9, 0}, {4, 6}}, 1},
  };
  for (const Case& c : cases) {
    g_scan_span_calls.clear();
    scan(GameFn::scan_polygon, c.corners);
    EXPECT_EQ(g_scan_span_calls.size(), c.span_calls) << c.name;
  }
}

// The two triangles share the diagonal, whose pixels must go to one of them. Column 10 and row 10
// stay empty, as right and bottom edges are excluded.
TEST_F(PolygonScan, AQuadCoversEachOfItsPixelsOnce) {
  scan(GameFn::scan_polygon_no_depth, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  std::map<std::pair<std::int32_t, std::int32_t>, int> square;
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) square[{x, y}] = 1;
  }
  EXPECT_EQ(g_scan_covered, square);
}

namespace {

// Rounded corners on a circle can turn inwards; such polygons are left out.
bool strictly_convex(const std::vector<Corner>& polygon) {
  const std::size_t n = polygon.size();
  int sign = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Corner& a = polygon[k];
    const Corner& b = polygon[(k + 1) % n];
    const Corner& c = polygon[(k + 2) % n];
    // Widened to 64 bits before multiplying, so the product of two coordinate differences can't
    // overflow.
    const std::int64_t cross =
        std::int64_t{b.x - a.x} * (c.y - b.y) - std::int64_t{b.y - a.y} * (c.x - b.x);
    const int this_sign = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    // Three corners in line count as a failure too, which also rejects a repeated corner: a
    // zero-length side makes the cross product 0.
    if (this_sign == 0 || (sign != 0 && this_sign != sign)) return false;
    sign = this_sign;
  }
  return true;
}

}  // namespace

TEST_F(PolygonScan, ConvexFansSharingEdgesLeaveNoOverlapAndNoGap) {
  // The fixed seed repeats the same polygons from run to run, though the distributions may give
  // other values with another standard library.
  std::mt19937 random(52);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_int_distribution<int> corners(3, 9);
  int convex = 0;
  for (int polygon = 0; polygon < 200; ++polygon) {
    std::vector<double> angles(static_cast<std::size_t>(corners(random)));
    for (double& a : angles) a = angle(random);
    // Sorting by angle makes the corners go round the circle once, which the equal-turn test in
    // strictly_convex doesn't prove by itself.
    std::sort(angles.begin(), angles.end());
    std::vector<Corner> fan;
    for (const double a : angles) {
      const Corner c{static_cast<std::int32_t>(std::lround(60 + 50 * std::cos(a))),
                     static_cast<std::int32_t>(std::lround(60 + 50 * std::sin(a)))};
      // Only the previous corner is compared. A last corner that rounds onto the first is left in
      // and then rejected by strictly_convex.
      if (fan.empty() || c.x != fan.back().x || c.y != fan.back().y) fan.push_back(c);
    }
    if (fan.size() < 3 || !strictly_convex(fan)) continue;
    ++convex;
    g_scan_covered.clear();
    scan(GameFn::scan_polygon, fan);
    // Each row of a convex polygon is one run of pixels, each covered once.
    std::map<std::int32_t, std::vector<std::int32_t>> rows;
    for (const auto& [pixel, times] : g_scan_covered) {
      EXPECT_EQ(times, 1) << polygon;
      // The map is ordered by column first, so each row receives its columns in rising order, and
      // front() and back() are its leftmost and rightmost pixels.
      rows[pixel.second].push_back(pixel.first);
    }
    for (const auto& [row, columns] : rows)
      EXPECT_EQ(columns.back() - columns.front() + 1, static_cast<std::int32_t>(columns.size()))
          << "polygon " << polygon << " row " << row;
  }
  // Guards against a hollow pass: if most polygons were skipped as not convex, the checks in the
  // loop would prove little.
  EXPECT_GT(convex, 100);
}

// The level is the translucency divided by 256: 0x100 gives 1 and 0x3FFF gives 63. Below 0x100,
// negatives included, the polygon is drawn opaque; from 0x4000, level 64, it is skipped.
TEST_F(PolygonScan, TranslucencyPicksTheBlendRowsOrSkipsThePolygon) {
  struct Case {
    std::int32_t translucency;
    bool drawn, blended;
    std::uint32_t level;
  };
  const Case cases[] = {
      {0xFF, true, false, 0},   {-5, true, false, 0},      {0x100, true, true, 1},
      {0x3FFF, true, true, 63}, {0x4000, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.translucency);
    g_scan_span_calls.clear();
    // Recognisable values that an opaque polygon must carry over into the edge record, while a
    // blended one replaces them with table addresses.
    ScanTriangle::translucency_row_on_screen.set(0x1234);
    ScanTriangle::translucency_row_new.set(0x5678);
    kEdgeRecord.translucency_row_on_screen().set(0);
    scan(GameFn::scan_polygon, {{0, 0}, {4, 0}, {0, 4}}, 10, c.translucency);
    ASSERT_EQ(g_scan_span_calls.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) {
      // The zero written before the scan is still there, so a skipped polygon leaves without
      // touching the blend rows.
      EXPECT_EQ(kEdgeRecord.translucency_row_on_screen().get(), 0u);
      continue;
    }
    EXPECT_EQ(g_scan_span_calls[0].mode_word & kBlendBit, c.blended ? kBlendBit : 0);
    // Rows are 512 bytes long and the two levels add up to 64: at level 1 the screen uses row 1
    // and the new pixel row 63.
    const std::uint32_t on_screen = c.blended ? kTranslucencyTable + 512 * c.level : 0x1234;
    const std::uint32_t fresh = c.blended ? kTranslucencyTable + 512 * (64 - c.level) : 0x5678;
    EXPECT_EQ(kEdgeRecord.translucency_row_on_screen().get(), on_screen);
    EXPECT_EQ(kEdgeRecord.translucency_row_new().get(), fresh);
  }
}

TEST_F(PolygonScan, WithoutADepthBufferOnlyTheUntestedEntryDraws) {
  DepthBuffer::base.set(0);
  scan(GameFn::scan_polygon, {{0, 0}, {4, 0}, {0, 4}});
  EXPECT_TRUE(g_scan_span_calls.empty());
  scan(GameFn::scan_polygon_no_depth, {{0, 0}, {4, 0}, {0, 4}});
  EXPECT_EQ(g_scan_span_calls.size(), 1u);
}

TEST_F(PolygonScan, RowAddressesStartAtTheTopRow) {
  kCamera.view_offset().set(24);
  scan(GameFn::scan_polygon, {{3, 7}, {9, 7}, {3, 12}});
  ASSERT_EQ(g_scan_span_calls.size(), 1u);
  // The view offset shifts the screen address but not the depth address, which counts 4 bytes per
  // entry. The corner's column 3 appears in neither, as both name the start of the row.
  EXPECT_EQ(g_scan_span_calls[0].screen_row, kScanFirstPixel + 24 + 7 * kScanLinePitch);
  EXPECT_EQ(g_scan_span_calls[0].depth_row, kScanDepthBuffer + 4 * 7 * kScanLinePitch);
  EXPECT_EQ(g_scan_span_calls[0].row_flag, RowFlags::kBase + 7);
}

using PolygonScanDeathTest = PolygonScan;

TEST_F(PolygonScanDeathTest, ASlopeBeyond32BitsIsADivideErrorOfTheSlopeStep) {
  // The edge from (0, 0) to (40000, 1) needs 40000 << 16 = 2621440000, above the signed 32-bit
  // limit of 2147483647. EXPECT_EXIT runs the scan in a child process, so its exit doesn't end the
  // test run.
  EXPECT_EXIT(scan(GameFn::scan_polygon, {{0, 0}, {40000, 1}, {0, 2}}),
              ::testing::ExitedWithCode(1), "divide error at 004bd1d8");
}

namespace {

// Leaves only one entry of the span tables naming the test's routine; any
// other choice ends with a call to unknown code.
void only_span_entry(std::uint32_t table, std::uint32_t entry) {
  for (std::uint32_t k = 0; k < 8 * kSpanRoutineTableEntries; ++k)
    wr32(kSpanRoutineTables + 4 * k, 0x00400001);
  wr32(kSpanRoutineTables + kSpanRoutineTableBytes * table + 4 * entry,
       guest_address_of(GameFn::span_group1_kind1));
}

std::int64_t step_value(const FixedStep& step) { return step.value().get(); }

}  // namespace

TEST_F(PolygonScan, ATexturedLitFoggedTriangleGetsItsGradientsAndItsSpanRoutine) {
  constexpr std::uint32_t kPicture = 0x00310000;
  constexpr std::uint32_t kPixels = 0x00320000;
  const Picture picture{kPicture};
  picture.width().set(64);
  picture.pixels().set(kPixels);
  // Depth tested, single pixels, no blend: table 3; mode 1 with light and
  // fog varying along the rows: entry 7.
  only_span_entry(3, 7);
  // Levels and texels that round to: light 0, 16, 32; fog 16, 0, 0; u 0,
  // 16, 0; v 0, 0, 32.
  scan(GameFn::scan_polygon,
       {{0, 0, 0, 0x10000, 0, 0, 0},
        {16, 0, 0, 0x7FF, 0x10000 - 0x800, 0x100000 - 0x8000, 0},
        {0, 16, 0, -0x7FF, 0x20000 + 0x7FF, 0x7FFF, 0x200000}},
       1, 0, kPicture);
  ASSERT_EQ(g_scan_span_calls.size(), 1u);
  const ColourRowWalk light = kEdgeRecord.light();
  // The light rises 16 levels over 16 columns, which is one 256-byte table row a column, held in
  // the upper half of a 64-bit step.
  EXPECT_EQ(step_value(light.step_x()), std::int64_t{256} << 32);  // 1 row a column
  EXPECT_EQ(step_value(light.step()), std::int64_t{512} << 32);    // 2 rows a row
  EXPECT_EQ(step_value(light.step_2()), std::int64_t{512} << 32);
  const SpanCall& at_start = g_scan_span_calls[0];
  EXPECT_EQ(at_start.light_row, kLightTable);
  EXPECT_EQ(light.row_of_m().get(), kLightTable + 16 * 256);
  // The walk starts half a row in.
  EXPECT_EQ(light.fraction().get(), 0x80000000u);
  EXPECT_EQ(light.fraction_of_m().get(), 0x80000000u);
  const ColourRowWalk fog = kEdgeRecord.fog();
  // Multiplied, not shifted, because the fog falls and the step is negative.
  EXPECT_EQ(step_value(fog.step_x()), std::int64_t{-256} * (std::int64_t{1} << 32));
  EXPECT_EQ(step_value(fog.step()), std::int64_t{-256} * (std::int64_t{1} << 32));
  EXPECT_EQ(at_start.fog_row, kFogTable + 16 * 256);
  EXPECT_EQ(fog.row_of_m().get(), kFogTable);
  EXPECT_EQ(step_value(kEdgeRecord.u_step_x()), std::int64_t{1} << 32);
  EXPECT_EQ(step_value(kEdgeRecord.u_step()), 0);
  EXPECT_EQ(kEdgeRecord.v_step_x().texel_step().get(), 1);     // one texel right
  // The 32 texel rows over 16 screen rows make 2 picture rows of 64 texels a row.
  EXPECT_EQ(kEdgeRecord.v_step().texel_step().get(), 2 * 64);  // two rows down
  EXPECT_EQ(kEdgeRecord.v_step_2().texel_step().get(), 2 * 64);
  for (const TexelStep& step :
       {kEdgeRecord.v_step_x(), kEdgeRecord.v_step(), kEdgeRecord.v_step_2()})
    EXPECT_EQ(step.row_length().get(), 64);
  EXPECT_EQ(at_start.texel, kPixels);
  EXPECT_EQ(kEdgeRecord.texel_of_m().get(), kPixels + 16);
  EXPECT_EQ(kEdgeRecord.u_fraction_of_m().get(), 0x80000000u);
  EXPECT_EQ(SpanState::light_step_x_rows.get(), 256);
  EXPECT_EQ(SpanState::fog_step_x_rows.get(), -256);
  EXPECT_EQ(SpanState::texel_step_x.get(), 1);
  EXPECT_EQ(SpanState::v_carry_step.get(), 64);
  EXPECT_EQ(at_start.texture_stepping, 0u);
}

TEST_F(PolygonScan, AttributeStepsAddTheColumnGradientAlongTheLeftEdge) {
  constexpr std::int64_t kRow = std::int64_t{0x18000} << 16;  // 1.5 a row
  constexpr std::int64_t kHalf = 0x8000;                      // 0.5 a column
  // As 16.16 slopes these are 3, -2 and 0.25 columns a row. Orientation 1 follows T-B, so the
  // first step is 1.5 + 0.5 x 3 = 3; orientation 0 follows T-M, then M-B, giving 0.5 and 1.625.
  constexpr std::int32_t kTb = 0x30000, kTm = -0x20000, kMb = 0x4000;
  struct Case {
    std::uint32_t orientation;
    std::int32_t dy_tm, dy_mb, column_gradient;
    std::int64_t column, first, second;
  };
  const Case cases[] = {
      {1, 4, 4, 0x8000, kHalf << 16, kRow + kHalf * kTb, kRow},
      {0, 4, 4, 0x8000, kHalf << 16, kRow + kHalf * kTm, kRow + kHalf * kMb},
      {0, 4, 0, 0x8000, kHalf << 16, kRow + kHalf * kTm, kRow},
      {0, 0, 4, 0x8000, kHalf << 16, kRow + kHalf * kMb, kRow},
      {1, 4, 4, 0, 0, kRow, kRow},
  };
  const FixedStep column{0x00330000}, first{0x00330010}, second{0x00330020};
  kEdgeRecord.slope_tb().set(kTb);
  kEdgeRecord.slope_tm().set(kTm);
  kEdgeRecord.slope_mb().set(kMb);
  ScanTriangle::row_gradient.set(0x18000);
  for (const Case& c : cases) {
    ScanTriangle::orientation.set(c.orientation);
    ScanTriangle::dy_tm.set(c.dy_tm);
    ScanTriangle::dy_mb.set(c.dy_mb);
    ScanTriangle::column_gradient.set(c.column_gradient);
    // A value no case expects, so the zero in the last case must have been written by the call.
    column.value().set(-1);
    game_call<GameFn::make_attribute_steps>(column.address(), first.address(), second.address());
    EXPECT_EQ((std::array{column.value().get(), first.value().get(), second.value().get()}),
              (std::array{c.column, c.first, c.second}));
  }
}

TEST_F(PolygonScan, ModeFourSetsUpTheLightGradientButLoadsNoColumnStep) {
  only_span_entry(3, 16);
  // Marker values that must survive the scan, since mode 4 steps its light down the edge but not
  // along the row.
  SpanState::light_step_x_rows.set(0x777);
  SpanState::light_step_x_fraction.set(0x888);
  scan(GameFn::scan_polygon, {{0, 0, 0, 0, 0}, {16, 0, 0, 0, 0x10000}, {0, 16, 0, 0, 0x20000}}, 4);
  ASSERT_EQ(g_scan_span_calls.size(), 1u);
  EXPECT_EQ(kEdgeRecord.light().row_of_m().get(), kLightTable + 16 * 256);
  EXPECT_EQ(step_value(kEdgeRecord.light().step()), std::int64_t{512} << 32);
  EXPECT_EQ(SpanState::light_step_x_rows.get(), 0x777);
  EXPECT_EQ(SpanState::light_step_x_fraction.get(), 0x888u);
}

TEST_F(PolygonScan, DetailLevelOneDrawsWithTheDoubledTables) {
  struct Case {
    std::int32_t level;
    GameFn entry;
    std::uint32_t table;
  };
  const Case cases[] = {
      {1, GameFn::scan_polygon, 1},          {0, GameFn::scan_polygon, 3},
      {2, GameFn::scan_polygon, 3},          {3, GameFn::scan_polygon, 3},
      {1, GameFn::scan_polygon_no_depth, 5}, {0, GameFn::scan_polygon_no_depth, 7},
  };
  for (const Case& c : cases) {
    g_scan_span_calls.clear();
    // A wrong table choice would call unknown code, so one span call proves the table. Level 1
    // picks the table two below the usual one, with or without depth.
    only_span_entry(c.table, 0);
    kDetailLevel.set(c.level);
    scan(c.entry, {{0, 0}, {4, 0}, {0, 4}});
    EXPECT_EQ(g_scan_span_calls.size(), 1u) << c.level;
  }
}

TEST_F(PolygonScan, DepthGradientsOfA2560ColumnTriangleDoNotWrap) {
  // T (0, 0) at depth 0, M (0, 1) at the nearest depth, B (2559, 1): the row
  // bracket 2559 x 0xFFFFF is beyond 31 bits.
  scan(GameFn::scan_polygon, {{0, 0, 0}, {0, 1, 0xFFFFF}, {2559, 1, 0}});
  ASSERT_EQ(g_scan_span_calls.size(), 1u);
  // The division drops a remainder of 778, which makes the step below 1556 smaller than the exact
  // 0xFFFFF << 11 = 2147481600.
  EXPECT_EQ(ScanTriangle::inverse_area.get(), (1 << 30) / 2559);
  EXPECT_EQ(kEdgeRecord.depth_step_2().get(), 2147480044);
  EXPECT_EQ(kEdgeRecord.depth_of_m().get(), 0xFFFFFu << 11);
}

TEST_F(PolygonScan, ANegativeLightLevelReadsTheLightTablesFirstRow) {
  scan(GameFn::scan_polygon,
       {{0, 0, 0, 0, -0x8000}, {16, 0, 0, 0, -0x10000}, {0, 16, 0, 0, 0x20000}}, 7);
  ASSERT_EQ(g_scan_span_calls.size(), 1u);
  EXPECT_EQ(g_scan_span_calls[0].light_row, kLightTable);
  EXPECT_EQ(kEdgeRecord.light().row_of_m().get(), kLightTable);
  // The levels are raised to 0 before the gradient is taken: (32 - 0) / 16 is 2 rows of 256 bytes,
  // where the raw -8 would give 2.5.
  EXPECT_EQ(step_value(kEdgeRecord.light().step()), std::int64_t{512} << 32);
}

TEST_F(PolygonScan, TheDepthStepAlongTheLeftEdgeAddsTheColumnChangeOfItsEdge) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    // Depth steps are scaled by 2048. In the turning case depth changes by -100 a column, or
    // -204800, and the left edge moves one column left a row down to M, so the step there is
    // +204800. The -1 and 204799 of the flat top come from rounding down.
    std::int32_t step_x, step, step_2;
  };
  const Case cases[] = {
      // M left of the long edge, nearer: the left edge turns at M.
      {"turning", {{10, 0, 0}, {0, 10, 1000}, {10, 20, 0}}, -204800, 204800, -204800},
      // Flat top, M right: the left edge is the long edge T-B.
      {"flat top", {{0, 0, 0}, {10, 0, 1000}, {5, 10, 0}}, 204799, -1, -102400},
  };
  for (const Case& c : cases) {
    g_scan_span_calls.clear();
    scan(GameFn::scan_polygon, c.corners);
    ASSERT_EQ(g_scan_span_calls.size(), 1u) << c.name;
    EXPECT_EQ(kEdgeRecord.depth_step_x().get(), c.step_x) << c.name;
    EXPECT_EQ(g_scan_span_calls[0].depth_step, c.step) << c.name;
    EXPECT_EQ(kEdgeRecord.depth_step_2().get(), c.step_2) << c.name;
  }
}

// T (0, 0), M (16, 0), B (0, 16): u and v change along a row by M's texel
// over 16 columns, so a fraction of a texel per column is M's value / 16.
TEST_F(PolygonScan, FractionalTextureStepsAlongARowMakeTheTextureSteppingWord) {
  constexpr std::uint32_t kPicture = 0x00310000;
  const Picture picture{kPicture};
  picture.width().set(64);
  picture.pixels().set(0x00320000);
  struct Case {
    std::int32_t u_of_m, v_of_m;
    // Bit 0 of the stepping word marks a fraction in u and bit 1 one in v: 8 / 16 is 0x80000000,
    // 12 / 16 is 0xC0000000, and both together give 3.
    std::uint32_t u_fraction, v_fraction, stepping;
  };
  const Case cases[] = {
      {16, 0, 0, 0, 0},                      // whole texels
      {8, 0, 0x80000000, 0, 1},              // half a texel of u
      {0, 4, 0, 0x40000000, 2},              // a quarter of v
      {8, 12, 0x80000000, 0xC0000000, 3},
  };
  for (const GameFn entry : {GameFn::scan_polygon, GameFn::scan_polygon_no_depth}) {
    for (const Case& c : cases) {
      g_scan_span_calls.clear();
      scan(entry, {{0, 0}, {16, 0, 0, 0, 0, c.u_of_m << 16, c.v_of_m << 16}, {0, 16}}, 10, 0,
           kPicture);
      ASSERT_EQ(g_scan_span_calls.size(), 1u);
      EXPECT_EQ(g_scan_span_calls[0].texture_stepping, c.stepping) << c.u_of_m << " " << c.v_of_m;
      EXPECT_EQ(SpanState::u_step_x_fraction.get(), c.u_fraction) << c.u_of_m;
      EXPECT_EQ(SpanState::v_step_x_fraction.get(), c.v_fraction) << c.v_of_m;
    }
  }
}
