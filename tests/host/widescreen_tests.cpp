/*
 * Checks which band of frame rows a wide client area shows, where the frame is then placed in that
 * area, and how points map between window and frame. The band tests paint palette indices into a
 * frame of their own and pass the time in, so each step builds on the state the last one left
 * without real waiting. The placement and mapping tests work through globals instead: g_video,
 * g_widescreen and g_host_options have to be set before the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/host/host_options.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 1;
constexpr std::uint8_t kDim = 2;     // red + green + blue = 36: still dark
constexpr std::uint8_t kBright = 3;  // 37: picture

// A frame of palette indices and the state the band step keeps between frames.
class WidescreenBand : public ::testing::Test {
 protected:
  // Brightness is the plain sum of the colour bytes: 0x0C is 12, so kDim gives 3 x 12 = 36, and
  // one more red makes kBright 37. The two sit on either side of the limit.
  WidescreenBand() {
    palette_[kWhite] = 0xFFFFFFFF;
    palette_[kDim] = 0xFF0C0C0C;
    palette_[kBright] = 0xFF0D0C0C;
  }

  void make_frame(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height, kBlack);
  }
  void paint_rows(int top, int bottom, std::uint8_t index) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width_; ++x) pixel(x, y) = index;
    }
  }
  std::uint8_t& pixel(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  void step(std::uint64_t now_ms, int widescreen = 1, int client_width = 1920,
            int client_height = 1080, int aspect = 0) {
    widescreen_band_update(state_, {pixels_.data(), width_, height_, &palette_, client_width,
                                    client_height, widescreen, aspect, now_ms});
  }
  void expect_band(int top, int bottom) const {
    EXPECT_EQ(state_.band_top, top);
    EXPECT_EQ(state_.band_bottom, bottom);
    EXPECT_FLOAT_EQ(state_.top_fraction, static_cast<float>(top) / static_cast<float>(height_));
    EXPECT_FLOAT_EQ(state_.bottom_fraction,
                    static_cast<float>(bottom) / static_cast<float>(height_));
  }

  WidescreenState state_;
  Palette32 palette_{};
  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

TEST_F(WidescreenBand, ZoomGrowsAtOnceAndShrinksOnlyAfterTheSmallerBandWaitedOver400Ms) {
  make_frame(640, 480);
  // Rows 90..390 centre on 240, and 360 rows around that give 60..420. The 420-row picture painted
  // next is taller than 360, so the band becomes the picture itself.
  paint_rows(90, 390, kWhite);  // a 300-row picture; 360 rows fill a 16:9 client
  step(0);
  expect_band(60, 420);

  paint_rows(30, 450, kWhite);
  step(100);
  expect_band(30, 450);

  paint_rows(30, 90, kBlack);
  paint_rows(390, 450, kBlack);
  // This step only proposes 60..420 and starts the wait. At 1400 exactly 400 ms have passed, which
  // is not yet enough; pending_top goes back to -1 once the band is taken.
  step(1000);
  step(1400);
  expect_band(30, 450);
  EXPECT_EQ(state_.pending_top, 60);
  step(1401);
  expect_band(60, 420);
  EXPECT_EQ(state_.pending_top, -1);
}

TEST_F(WidescreenBand, ADifferentSmallerBandStartsTheWaitAgain) {
  make_frame(640, 480);
  paint_rows(0, 480, kWhite);
  step(0);
  expect_band(0, 480);  // zooming never cuts the picture
  paint_rows(0, 480, kBlack);
  // Rows 100..200 centre on 150; 360 rows around that would be -30..330, so the band is pushed
  // down to 0..360. Rows 100..300 centre on 200 and give 20..380, whose own wait is over at 1701.
  paint_rows(100, 200, kWhite);
  step(1000);  // proposes (0, 360)
  paint_rows(100, 300, kWhite);
  step(1300);  // proposes (20, 380)
  step(1500);  // 500 ms after the first proposal, 200 after this one
  expect_band(0, 480);
  step(1701);
  expect_band(20, 380);
}

TEST_F(WidescreenBand, AnAllDarkFrameKeepsTheBand) {
  make_frame(640, 480);
  paint_rows(90, 390, kWhite);
  step(0);
  // No row counts as picture now, so there is nothing to centre on and nothing is proposed.
  paint_rows(0, 480, kDim);
  step(2000);
  step(3000);
  expect_band(60, 420);
  EXPECT_EQ(state_.pending_top, -1);
}

TEST_F(WidescreenBand, ContentRowsNeedThreePixelsBrighterThan36AtEvenColumns) {
  make_frame(320, 200);  // 150 rows fill a 16:9 client
  paint_rows(80, 120, kWhite);
  // If row 10 counted, the picture would be 10..120, centred on 65, and the band 0..150 instead of
  // 25..175.
  for (int x : {0, 2}) pixel(x, 10) = kWhite;        // two are not enough
  for (int x : {1, 3, 5, 7}) pixel(x, 11) = kWhite;  // odd columns are not looked at
  paint_rows(12, 13, kDim);                          // not bright enough
  step(0);
  step(401);
  expect_band(25, 175);
  // Column 318 is the last even one, so the scan has to reach the right edge. Rows 80..191 centre
  // on 135.5; 150 rows around that would end past row 200 and are pushed up. The band is no
  // smaller than before, so it does not wait.
  for (int x : {100, 102, 318}) pixel(x, 190) = kBright;  // now the picture reaches row 190
  step(402);
  expect_band(50, 200);  // centred on 80..191, then kept inside the frame
}

TEST_F(WidescreenBand, ABandLeftFromATallerModeIsResetBeforeItIsCompared) {
  make_frame(320, 200);
  paint_rows(80, 120, kWhite);
  // This band ends at row 450 of a 200-row frame. It becomes 0..200 first, and the 150 new rows
  // are fewer than that.
  state_.band_top = 100;
  state_.band_bottom = 450;
  step(0);
  expect_band(0, 200);  // (25, 175) would shrink the reset band: it waits
  EXPECT_EQ(state_.pending_top, 25);
  EXPECT_EQ(state_.pending_bottom, 175);
}

TEST_F(WidescreenBand, TheWholeFrameIsShownWhereTheBandDoesNotApply) {
  struct Case {
    int widescreen, aspect, client_width, client_height, frame_width;
  };
  const std::vector<Case> cases{
      {0, 0, 1920, 1080, 640},                         // off
      {1, 1, 1920, 1080, 640},                         // stretched
      {2, 2, 1920, 1080, 640},                         // integer multiples
      {1, 0, 1280, 960, 640},                          // a 4:3 client needs every row
      {1, 0, 1080, 1920, 640},                         // a tall client too
      {1, 0, 0, 1080, 640},                            // a minimised window
      {1, 0, 1920, 0, 640},    {1, 0, 1920, 1080, 0},  // no mode
  };
  for (const Case& c : cases) {
    make_frame(c.frame_width, 480);
    paint_rows(90, 390, kWhite);
    state_ = WidescreenState{};
    // A zoomed band is left in the state on purpose, so the whole frame can be found only if the
    // step writes it.
    state_.band_top = 60;
    state_.band_bottom = 420;
    state_.top_fraction = 0.125f;
    step(0, c.widescreen, c.client_width, c.client_height, c.aspect);
    expect_band(0, 480);
  }
}

TEST_F(WidescreenBand, FillModeCutsAroundTheFocusWhichDriftsTowardMotion) {
  make_frame(320, 200);
  paint_rows(0, 200, kWhite);
  step(0, 2);  // every row changed: too much motion to follow
  expect_band(25, 175);
  EXPECT_DOUBLE_EQ(state_.focus_row, 100.0);

  // kBright is picture just as kWhite is, so the picture stays 0..200 and only the focus can move
  // the band. The changes lie 84.5 rows below the focus; 0.06 of that brings it to 105.07, and 75
  // rows less gives a top of 30.
  for (int y = 180; y < 190; ++y) {
    for (int x = 0; x < 40; x += 2) pixel(x, y) = kBright;  // 200 changes around row 184.5
  }
  step(10, 2);
  EXPECT_DOUBLE_EQ(state_.focus_row, 100.0 + 0.06 * 84.5);
  expect_band(30, 180);
  step(20, 2);  // nothing moved: the focus stays
  EXPECT_DOUBLE_EQ(state_.focus_row, 100.0 + 0.06 * 84.5);
  expect_band(30, 180);

  paint_rows(0, 200, kBlack);
  paint_rows(90, 110, kWhite);  // less picture than the screen needs: centred on it, at once
  step(30, 2);
  expect_band(25, 175);
}

TEST_F(WidescreenBand, FillModeKeepsTheCutAroundTheFocusInsideThePicture) {
  struct Case {
    double focus;
    int top, bottom;
  };
  // A 160-row picture at rows 20..180; 150 rows fill the client.
  for (const Case& c : {Case{30.0, 20, 170}, Case{150.0, 30, 180}, Case{100.0, 25, 175}}) {
    // Around row 30 the cut would be -45..105 and is pushed down to start at 20; around row 150 it
    // would be 75..225 and is pushed up to end at 180. Around row 100 it fits as it is.
    make_frame(320, 200);
    paint_rows(20, 180, kWhite);
    state_ = WidescreenState{};
    state_.focus_row = c.focus;
    step(0, 2);  // every row changed: too much motion to follow
    EXPECT_DOUBLE_EQ(state_.focus_row, c.focus);
    expect_band(c.top, c.bottom);
  }
}

TEST_F(WidescreenBand, FillModeFollowsNoMotionOutside320PixelModes) {
  make_frame(640, 480);
  paint_rows(0, 480, kWhite);
  step(0, 2);
  paint_rows(400, 410, kBright);
  step(10, 2);
  EXPECT_DOUBLE_EQ(state_.focus_row, 240.0);
  expect_band(60, 420);
}

namespace {

// The functions under test read globals, so these are emptied around each test and the options put
// back, or one test's aspect would reach the next.
class OutputRect : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_options_ = g_host_options;
    g_video = {};
    g_video_frame = {};
    g_widescreen = {};
  }
  void TearDown() override {
    g_host_options = saved_options_;
    g_video = {};
    g_video_frame = {};
    g_widescreen = {};
  }

  static void set_frame(int width, int height, float top, float bottom) {
    g_video.width = width;
    g_video.height = height;
    g_widescreen.top_fraction = top;
    g_widescreen.bottom_fraction = bottom;
  }

 private:
  HostOptions saved_options_;
};

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};

Rect output_rect(int cw, int ch) {
  Rect r{};
  rt_compute_output_rect(cw, ch, r.x, r.y, r.w, r.h);
  return r;
}

}  // namespace

TEST_F(OutputRect, EachAspectPlacesTheFrameInTheClientArea) {
  struct Case {
    int aspect;
    int width, height;
    float top, bottom;
    int cw, ch;
    Rect expected;
  };
  // At aspect 0 the whole frame is 4:3, so 1080 rows need 1440 columns and leave 240 at each side.
  // The band from 0.125 to 0.875 keeps three quarters of the height; 1000 wide, it is 562.5 tall,
  // expected as 563. Aspect 2 ignores the band and takes whole multiples: 320 x 200 fits five
  // times into 1920 x 1080.
  const std::vector<Case> cases{
      {0, 640, 480, 0.0f, 1.0f, 1920, 1080, {240, 0, 1440, 1080}},
      {0, 640, 480, 0.0f, 1.0f, 1000, 1000, {0, 125, 1000, 750}},
      {0, 640, 480, 0.125f, 0.875f, 1920, 1080, {0, 0, 1920, 1080}},  // the band is 16:9
      {0, 640, 480, 0.125f, 0.875f, 1000, 1000, {0, 218, 1000, 563}},
      {1, 640, 480, 0.125f, 0.875f, 1000, 700, {0, 0, 1000, 700}},
      {2, 640, 480, 0.125f, 0.875f, 1000, 1000, {180, 260, 640, 480}},
      {2, 640, 480, 0.0f, 1.0f, 600, 400, {0, 0, 600, 400}},  // one time, cut to the area
      {2, 320, 200, 0.0f, 1.0f, 1920, 1080, {160, 40, 1600, 1000}},
      {2, 0, 0, 0.0f, 1.0f, 1000, 700, {20, 50, 960, 600}},  // no mode: 320 x 200
      {0, 640, 480, 0.0f, 1.0f, 0, 0, {0, 0, 1, 1}},
      {2, 640, 480, 0.0f, 1.0f, 0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    g_host_options.aspect = c.aspect;
    set_frame(c.width, c.height, c.top, c.bottom);
    EXPECT_EQ(output_rect(c.cw, c.ch), c.expected)
        << "aspect " << c.aspect << " frame " << c.width << " client " << c.cw << "x" << c.ch;
  }
}

using CoordinateMaps = OutputRect;

namespace {

// A map within a 1920 x 1080 game area showing a 640 x 480 frame at Aspect 0.
struct MapCase {
  float top, bottom;
  PixelPoint from, to;
};

void expect_map(PixelPoint (*map)(int, int, PixelPoint), const std::vector<MapCase>& cases) {
  g_host_options.aspect = 0;
  g_video.width = 640;
  g_video.height = 480;
  for (const MapCase& c : cases) {
    g_widescreen.top_fraction = c.top;
    g_widescreen.bottom_fraction = c.bottom;
    const PixelPoint to = map(1920, 1080, c.from);
    EXPECT_EQ(to.x, c.to.x) << c.from.x << "," << c.from.y << " band " << c.top;
    EXPECT_EQ(to.y, c.to.y) << c.from.x << "," << c.from.y << " band " << c.top;
  }
}

}  // namespace

TEST_F(CoordinateMaps, WindowPointsMapToFramePixelsThroughTheRectangleAndTheBand) {
  // The whole frame is shown at 1440 / 640 = 2.25 points a pixel, so x 1679 gives 1439 / 2.25 =
  // 639.6, cut to 639, and x 0 gives -106.7, cut toward zero. With the band the scale is 3 and row
  // 60 is at the top: y 1079 gives 60 + 359.
  expect_map(game_area_to_frame, {
                                     {0.0f, 1.0f, {240, 0}, {0, 0}},
                                     {0.0f, 1.0f, {1679, 1079}, {639, 479}},
                                     {0.0f, 1.0f, {0, 540}, {-106, 240}},  // not clamped
                                     {0.125f, 0.875f, {960, 0}, {320, 60}},
                                     {0.125f, 0.875f, {960, 540}, {320, 240}},
                                     {0.125f, 0.875f, {1919, 1079}, {639, 419}},
                                 });
}

TEST_F(CoordinateMaps, FramePixelsMapBackToTheWindowPointsThatShowThem) {
  // With the band, y is (row - 60) x 3, so row 240 lands on 540 and row 0 on -180.
  expect_map(frame_to_game_area, {
                                     {0.0f, 1.0f, {0, 0}, {240, 0}},
                                     {0.0f, 1.0f, {320, 240}, {960, 540}},
                                     {0.125f, 0.875f, {320, 60}, {960, 0}},
                                     {0.125f, 0.875f, {320, 240}, {960, 540}},
                                     {0.125f, 0.875f, {0, 0}, {0, -180}},  // above the window
                                 });
}

TEST_F(CoordinateMaps, WithoutAWindowPointsPassThroughUnchanged) {
  // A frame is set, so the points come back unchanged for want of a window, not of a mode.
  set_frame(640, 480, 0.0f, 1.0f);
  int gx = 0;
  int gy = 0;
  rt_window_to_game_coords(1234, -5, gx, gy);
  EXPECT_EQ(gx, 1234);
  EXPECT_EQ(gy, -5);
  rt_warp_host_cursor(10, 10);  // nothing to move
}
