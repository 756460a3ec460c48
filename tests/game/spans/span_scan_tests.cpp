// The span routines behind the real scan set-up and edge advances: span and
// left-edge tables route every polygon mode to span
// routines of the matching group, and a drawn polygon covers exactly the
// pixels that the coverage rule of its triangles gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
#include "runtime/machine/guest_memory.h"
#include "tests/game/spans/span_test.h"
#include "tests/game/support/screen_corners.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kScanWindow = 0x01000000;
constexpr std::uint32_t kScanWindowPitch = 512;
constexpr std::uint32_t kScanWindowRows = 256;
constexpr std::uint32_t kScanDepth = 0x01100000;
constexpr std::int32_t kScanDepthPitch = 256;
constexpr std::uint32_t kScanCorners = 0x01200000;
constexpr std::uint32_t kScanPicture = 0x01300000;
constexpr std::uint32_t kScanTexels = 0x01400000;
constexpr std::int32_t kScanTextureWidth = 256;
// Texels, colour rows and tables hold no 0, so every drawn pixel shows.
constexpr std::uint32_t kScanTexelArea = kScanTexels - 0x10000;
constexpr std::uint32_t kScanTexelAreaBytes = 0x30000;
constexpr std::uint32_t kScanTablesStart = 0x63C000;
constexpr std::uint32_t kScanTablesEnd = 0x670000;
// The 3D pixels looked at: every polygon lies inside.
constexpr std::int32_t kScanArea = 128;

using ScanPixel = std::pair<std::int32_t, std::int32_t>;  // column, row

using ScanCorner = ScreenCorner;

constexpr std::uint32_t kScanModeCount = 12;

void fill_without_zero(std::mt19937& random, std::uint32_t address, std::uint32_t bytes) {
  for (std::uint32_t at = 0; at < bytes; ++at)
    wr8(address + at, static_cast<std::uint8_t>(1 + random() % 255));
}

// The pixels of one triangle by the coverage rule: rows yT to yB - 1, each
// from xl >> 16 up to xr >> 16, the edges stepped from their upper corners by
// their 16.16 slopes, truncated toward zero.
void cover_triangle(std::array<ScanCorner, 3> c, std::set<ScanPixel>& pixels) {
  std::stable_sort(c.begin(), c.end(), [](const ScanCorner& a, const ScanCorner& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  const ScanCorner& t = c[0];
  const ScanCorner& m = c[1];
  const ScanCorner& b = c[2];
  const std::int64_t area = std::int64_t{m.y - t.y} * (b.x - t.x) - std::int64_t{m.x - t.x} * (b.y - t.y);
  if (area == 0) return;
  const auto slope = [](std::int32_t dx, std::int32_t dy) {
    return dy == 0 ? 0 : std::int64_t{dx} * 65536 / dy;
  };
  const std::int64_t long_slope = slope(b.x - t.x, b.y - t.y);
  const std::int64_t upper_slope = slope(m.x - t.x, m.y - t.y);
  const std::int64_t lower_slope = slope(b.x - m.x, b.y - m.y);
  for (std::int32_t y = t.y; y < b.y; ++y) {
    const std::int64_t long_edge = (std::int64_t{t.x} << 16) + (y - t.y) * long_slope;
    const std::int64_t short_edge = y < m.y ? (std::int64_t{t.x} << 16) + (y - t.y) * upper_slope
                                            : (std::int64_t{m.x} << 16) + (y - m.y) * lower_slope;
    // M right of the long edge: the long edge is the left one.
    const bool m_right = area < 0;
    const std::int64_t left = m_right ? long_edge : short_edge;
    const std::int64_t right = m_right ? short_edge : long_edge;
    for (std::int64_t x = left >> 16; x < right >> 16; ++x) pixels.insert({static_cast<std::int32_t>(x), y});
  }
}

std::set<ScanPixel> cover_fan(const std::vector<ScanCorner>& corners) {
  std::set<ScanPixel> pixels;
  for (std::size_t k = 1; k + 1 < corners.size(); ++k)
    cover_triangle({corners[0], corners[k], corners[k + 1]}, pixels);
  return pixels;
}

// The convex hull of random points, without collinear corners.
std::vector<ScanCorner> random_convex_polygon(std::mt19937& random) {
  std::vector<ScanCorner> points(3 + random() % 8, ScanCorner{0, 0});
  for (ScanCorner& p : points) {
    p.x = 8 + static_cast<std::int32_t>(random() % 100);
    p.y = 8 + static_cast<std::int32_t>(random() % 100);
  }
  std::sort(points.begin(), points.end(),
            [](const ScanCorner& a, const ScanCorner& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  const auto turns_left = [](const ScanCorner& o, const ScanCorner& a, const ScanCorner& b) {
    return std::int64_t{a.x - o.x} * (b.y - o.y) - std::int64_t{a.y - o.y} * (b.x - o.x) > 0;
  };
  std::vector<ScanCorner> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t base = hull.size();
    for (const ScanCorner& p : points) {
      while (hull.size() >= base + 2 && !turns_left(hull[hull.size() - 2], hull.back(), p)) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  for (ScanCorner& corner : hull) {
    corner.depth = 100 + static_cast<std::int32_t>(random() % 4000);
    corner.fog = static_cast<std::int32_t>(random() % 0x10001);
    corner.light = static_cast<std::int32_t>(random() % 0x20001);
    corner.u = static_cast<std::int32_t>(random() % (kScanTextureWidth << 16));
    corner.v = static_cast<std::int32_t>(random() % (kScanTextureWidth << 16));
  }
  return hull;
}

class ScanToSpans : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    fill_without_zero(random_, kScanTablesStart, kScanTablesEnd - kScanTablesStart);
    fill_without_zero(random_, kScanTexelArea, kScanTexelAreaBytes);
    const Picture picture{kScanPicture};
    picture.width().set(kScanTextureWidth);
    picture.pixels().set(kScanTexels);
    kRenderWindow.first_pixel().set(kScanWindow);
    kRenderWindow.pitch().set(kScanWindowPitch);
    kCamera.view_offset().set(0);
    kCamera.depth_pitch().set(kScanDepthPitch);
    kCamera.buffer_width().set(kScanDepthPitch);
    DepthBuffer::base.set(kScanDepth);
    poke_span_routing();
  }

  // A new 3D pass at a detail level: a clear window and stale depth rows.
  static void start_pass(std::int32_t detail_level) {
    kDetailLevel.set(detail_level);
    const bool doubled = detail_level == 1;
    kCamera.line_pitch().set(static_cast<std::int32_t>(doubled ? 2 * kScanWindowPitch : kScanWindowPitch));
    kCamera.buffer_height().set(static_cast<std::int32_t>(doubled ? kScanWindowRows / 2 : kScanWindowRows));
    std::memset(guest_ptr(kScanWindow), 0, kScanWindowPitch * kScanWindowRows);
    std::memset(guest_ptr(RowFlags::kBase), 0, RowFlags::kRows);
  }

  // The polygon's colour word is the picture in the textured modes.
  static void scan(GameFn entry, const std::vector<ScanCorner>& corners, std::uint32_t mode,
                   bool blended, std::uint32_t colour_code = 0x1234) {
    const std::uint32_t colour = polygon_mode_attributes(mode).texture ? kScanPicture : colour_code;
    game_call_address(guest_address_of(entry), poke_screen_corners(kScanCorners, corners), colour, mode,
                      static_cast<std::int32_t>(corners.size()), blended ? 0x2000 : 0);
  }

  // The top left window byte of a 3D pixel.
  static std::uint32_t window_byte(std::int32_t column, std::int32_t row) {
    const bool doubled = kDetailLevel.get() == 1;
    const auto c = static_cast<std::uint32_t>(column);
    const auto r = static_cast<std::uint32_t>(row);
    return kScanWindow + (doubled ? 2 * r * kScanWindowPitch + 2 * c : r * kScanWindowPitch + c);
  }

  // The 3D pixels drawn; a doubled pixel counts when all four bytes are.
  static std::set<ScanPixel> drawn_pixels() {
    std::set<ScanPixel> pixels;
    for (std::int32_t row = 0; row < kScanArea; ++row)
      for (std::int32_t column = 0; column < kScanArea; ++column)
        if (rd8(window_byte(column, row)) != 0) pixels.insert({column, row});
    return pixels;
  }

  static std::size_t window_bytes_drawn() {
    const auto* window = guest_ptr(kScanWindow);
    return static_cast<std::size_t>(kScanWindowPitch * kScanWindowRows -
                                    std::count(window, window + kScanWindowPitch * kScanWindowRows, 0));
  }

  std::mt19937 random_{55};
};

TEST_F(ScanToSpans, EveryModeDrawsAQuadAndConvexFansOverExactlyTheirCoveredPixels) {
  std::vector<std::vector<ScanCorner>> polygons = {
      {{10, 10, 500, 0, 0x10000}, {50, 10, 700, 0, 0x10000}, {50, 50, 900, 0, 0x10000}, {10, 50, 1100, 0, 0x10000}}};
  for (int k = 0; k < 6; ++k) polygons.push_back(random_convex_polygon(random_));
  for (std::uint32_t mode = 0; mode < kScanModeCount; ++mode) {
    for (const GameFn entry : {GameFn::scan_polygon, GameFn::scan_polygon_no_depth}) {
      for (const std::int32_t detail_level : {0, 1}) {
        for (const bool blended : {false, true}) {
          for (std::size_t p = 0; p < polygons.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (entry == GameFn::scan_polygon ? ", depth" : "")
                                            << ", detail " << detail_level << (blended ? ", blended" : "")
                                            << ", polygon " << p);
            start_pass(detail_level);
            scan(entry, polygons[p], mode, blended);
            const std::set<ScanPixel> covered = cover_fan(polygons[p]);
            ASSERT_EQ(drawn_pixels(), covered);
            ASSERT_EQ(window_bytes_drawn(), covered.size() * (detail_level == 1 ? 4 : 1));
          }
        }
      }
    }
  }
}

// The nearer square is drawn first in colour 0x11; the farther one, drawn
// second in 0x22 (or blended), shows only where the nearer one is not.
TEST_F(ScanToSpans, TheDepthTestHidesAFartherPolygonDrawnSecond) {
  wr8(kInverseColourTable + 0x0111, 0x11);
  wr8(kInverseColourTable + 0x0222, 0x22);
  const std::vector<ScanCorner> nearer = {{20, 20, 3000}, {40, 20, 3000}, {40, 40, 3000}, {20, 40, 3000}};
  const std::vector<ScanCorner> farther = {{10, 10, 1000}, {50, 10, 1000}, {50, 50, 1000}, {10, 50, 1000}};
  const std::set<ScanPixel> near_pixels = cover_fan(nearer);
  for (const std::int32_t detail_level : {0, 1}) {
    for (const bool blended : {false, true}) {
      start_pass(detail_level);
      scan(GameFn::scan_polygon, nearer, 0, false, 0x0111);
      scan(GameFn::scan_polygon, farther, 0, blended, 0x0222);
      for (const ScanPixel& pixel : cover_fan(farther)) {
        const std::uint8_t drawn = rd8(window_byte(pixel.first, pixel.second));
        if (near_pixels.contains(pixel)) {
          ASSERT_EQ(drawn, 0x11) << pixel.first << ", " << pixel.second;
        } else {
          ASSERT_EQ(blended ? drawn != 0 : drawn == 0x22, true) << pixel.first << ", " << pixel.second;
        }
      }
    }
  }
}

// The fog-row routings send the fogless modes to kinds that look their
// colour up in the fog row too (the second routing through a fixed row in the
// blended groups and a walked one in the opaque groups, the third the other
// way round), and their left edges step the fog: with the fog rows on a row
// that leaves every colour as it is, each fogless mode draws what the first
// routing's kinds draw, in every span group.
TEST_F(ScanToSpans, TheFogRowRoutingsDrawTheFoglessModesAsTheFirstThroughAFogRowOfTheColoursThemselves) {
  for (std::uint32_t colour = 0; colour < 256; ++colour) wr8(kFogTable + colour, static_cast<std::uint8_t>(colour));
  kEdgeRecord.fog().row().set(kFogTable);
  kEdgeRecord.fog().row_of_m().set(kFogTable);
  const std::vector<ScanCorner> polygon = random_convex_polygon(random_);
  const auto window = [] {
    const auto* bytes = guest_ptr(kScanWindow);
    return std::vector<std::uint8_t>(bytes, bytes + kScanWindowPitch * kScanWindowRows);
  };
  for (const BlendedFogRow blended_fog_row : {BlendedFogRow::fixed, BlendedFogRow::walked}) {
    for (const std::uint32_t mode : {0u, 4u, 5u, 6u, 7u, 10u, 11u}) {
      for (const GameFn entry : {GameFn::scan_polygon, GameFn::scan_polygon_no_depth}) {
        for (const std::int32_t detail_level : {0, 1}) {
          for (const bool blended : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (blended_fog_row == BlendedFogRow::fixed ? "second" : "third") << " routing, mode "
                         << mode << (entry == GameFn::scan_polygon ? ", depth" : "") << ", detail "
                         << detail_level << (blended ? ", blended" : ""));
            poke_span_routing();
            start_pass(detail_level);
            scan(entry, polygon, mode, blended);
            const std::vector<std::uint8_t> first = window();
            poke_fog_row_span_routing(blended_fog_row);
            start_pass(detail_level);
            scan(entry, polygon, mode, blended);
            ASSERT_EQ(window(), first);
            ASSERT_EQ(kEdgeRecord.fog().row().get(), kFogTable);
          }
        }
      }
    }
  }
}

}  // namespace
