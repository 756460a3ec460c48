/*
 * Sets the view rectangle, projection and detail level through the game's own routines and checks
 * the camera fields and projection planes they leave in guest memory. current_layout gathers the
 * camera's fields into one ViewLayout, which is compared as a whole and printed on failure. The
 * rectangle is given in inclusive screen pixels, while the bounds derived from it end one past the
 * last pixel. The later tests cover the focal scales and slopes, and a layout rebuilt after the
 * window and rectangle are scaled by four.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/records/render_window.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

using Viewport = Render3dTest;

// The view rectangle after rounding and the buffer fields derived from it.
struct ViewLayout {
  // First and last pixel, both inclusive; an empty side has its last one below its first, as in
  // 100..99.
  std::int32_t x1, x2, y1, y2;
  // The right and bottom bounds are exclusive, so 0..639 on screen gives 0 and 640. With a reduced
  // buffer they count from the buffer's own corner.
  std::int32_t left, right, top, bottom;
  std::int32_t centre_column, centre_row;
  std::int32_t width, height;
  // The offset is that of the view's first pixel in the window: 96 * 640 + 64 = 61504 for a view
  // at (64, 96) with a pitch of 640. It is zero where the buffer has the window's size.
  std::int32_t line_pitch, view_offset;
  // The defaulted comparison takes in a new field by itself, but the printing below and the
  // positional initialisers have to be extended by hand.
  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ViewLayout& v) {
    return out << "screen " << v.x1 << ".." << v.x2 << " x " << v.y1 << ".." << v.y2
               << ", bounds " << v.left << ".." << v.right << " x " << v.top << ".." << v.bottom
               << ", centre (" << v.centre_column << ", " << v.centre_row << "), buffer "
               << v.width << " x " << v.height << ", pitch " << v.line_pitch << ", offset "
               << v.view_offset;
  }
};

// The layout the camera holds; the fields that repeat the buffer width and
// size must agree with it.
ViewLayout current_layout() {
  const Camera c = kCamera;
  const ViewLayout layout{c.first_column().get(),   c.last_column().get(),
                          c.first_row().get(),      c.last_row().get(),
                          c.left_bound().get(),     c.right_bound().get(),
                          c.top_bound().get(),      c.bottom_bound().get(),
                          c.buffer_centre_column().get(), c.buffer_centre_row().get(),
                          c.buffer_width().get(),   c.buffer_height().get(),
                          c.line_pitch().get(),     c.view_offset().get()};
  // These checks sit in the helper, so a test that reads a layout also checks the repeated fields.
  // A 160 x 120 buffer must show 19200 in both pixel counts.
  EXPECT_EQ(c.depth_pitch().get(), layout.width);
  EXPECT_EQ(c.buffer_pixel_count().get(), layout.width * layout.height);
  EXPECT_EQ(c.buffer_pixel_count_copy().get(), layout.width * layout.height);
  return layout;
}

// The corners come as (x1, y1), (x2, y2), whereas ViewLayout lists both columns and then both
// rows.
void view_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::int32_t cx, std::int32_t cy) {
  game_call<GameFn::set_view_rect>(x1, y1, x2, y2, cx, cy);
}

// The rectangle 64..383 x 96..335 centred at (192, 200) with a field of view
// of 90 degrees, then the detail level.
void detail_after_rect(std::int32_t level) {
  // The rectangle is 320 x 240, so at 90 degrees the focal length is half the width, 160.
  view_rect(64, 96, 383, 335, 192, 200);
  game_call<GameFn::compute_projection>(4096);
  game_call<GameFn::set_render_detail>(level);
}

}  // namespace

TEST_F(Viewport, SettersRoundClampAndOrderTheRectangleAndLayOutTheBuffer) {
  struct Case {
    std::string name;
    std::function<void()> set;
    ViewLayout expected;
  };
  const ViewLayout full = {0, 639, 0, 479, 0, 640, 0, 480, 320, 240, 640, 480, 640, 0};
  // Columns 10..300 are 291 wide and are cut to 288, ending at 297; rows 20..200 are 181 high and
  // are cut to 180, ending at 199.
  const ViewLayout swapped = {10, 297, 20, 199, 10, 298, 20, 200, 150, 110, 640, 480, 640, 0};
  // The 320 x 240 rectangle is rendered at half size, with the centre moved to ((192 - 64) / 2,
  // (200 - 96) / 2) = (64, 52).
  const ViewLayout half_size = {64, 383, 96, 335, 0, 160, 0, 120, 64, 52, 160, 120, 640, 61504};
  ViewLayout doubled = half_size;
  doubled.line_pitch = 1280;
  // The setters are stored as functions and run in the loop below, after the detail level has been
  // reset.
  const Case cases[] = {
      {"narrow view is empty, height rounds to 8", [] { view_rect(100, 50, 100, 60, 0, 0); },
       {100, 99, 50, 57, 100, 100, 50, 58, 0, 0, 640, 480, 640, 0}},
      {"corners given swapped", [] { view_rect(300, 200, 10, 20, 150, 110); }, swapped},
      {"corners in order", [] { view_rect(10, 20, 300, 200, 150, 110); }, swapped},
      {"larger than the window", [] { view_rect(-5, -7, 1000, 900, 320, 240); }, full},
      {"wholly right of and below the window",
       [] { view_rect(700, 500, 900, 600, 800, 550); },
       {639, 638, 479, 478, 639, 639, 479, 479, 800, 550, 640, 480, 640, 0}},
      {"wholly left of and above the window", [] { view_rect(-100, -50, -10, -5, 0, 0); },
       {0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 640, 480, 640, 0}},
      {"relative rectangle",
       [] { game_call<GameFn::set_view_rect_relative>(0.1f, 0.2f, 0.6f, 0.7f, 0.3f, 0.4f, 4096); },
       {64, 383, 96, 331, 64, 384, 96, 332, 192, 192, 640, 480, 640, 0}},
      {"relative rectangle beyond the window",
       [] { game_call<GameFn::set_view_rect_relative>(-0.5f, -1.0f, 1.5f, 2.0f, 0.5f, 0.5f, 4096); },
       full},
      {"detail level 0", [] { detail_after_rect(0); },
       {64, 383, 96, 335, 64, 384, 96, 336, 192, 200, 640, 480, 640, 0}},
      {"detail level 1 doubles the pitch", [] { detail_after_rect(1); }, doubled},
      {"detail level 2", [] { detail_after_rect(2); }, half_size},
      {"detail level 3", [] { detail_after_rect(3); }, half_size},
      {"detail level -1", [] { detail_after_rect(-1); }, half_size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The level stays in guest memory, so without this a case would start from the one its
    // predecessor left.
    kDetailLevel.set(0);
    c.set();
    EXPECT_EQ(current_layout(), c.expected);
  }
}

TEST_F(Viewport, DetailLevelsScaleTheFocalLengthWithTheBuffer) {
  struct Case {
    std::int32_t level;
    double focal;
  };
  // Levels 1 and 2 both halve the buffer from 320 to 160 columns, so the focal length falls from
  // 160 to 80 and the field of view stays the same.
  for (const Case c : {Case{0, 160.0}, Case{1, 80.0}, Case{2, 80.0}}) {
    detail_after_rect(c.level);
    EXPECT_NEAR(ProjectionPlanes::horizontal_scale.get(), c.focal, 1e-4) << c.level;
    EXPECT_NEAR(ProjectionPlanes::vertical_scale.get(), c.focal, 1e-4) << c.level;
    EXPECT_EQ(kCamera.field_of_view().get(), 4096);
  }
}

TEST_F(Viewport, AFullViewAtNinetyDegreesHasUnitSlopesOnTheFocalLength) {
  game_call<GameFn::set_view_rect_relative>(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 4096);
  EXPECT_EQ(current_layout(), (ViewLayout{0, 639, 0, 479, 0, 640, 0, 480, 320, 240, 640, 480, 640, 0}));
  EXPECT_EQ(kCamera.field_of_view().get(), 4096);
  // The half angle rounded to a float makes F 319.99998.
  EXPECT_NEAR(ProjectionPlanes::horizontal_scale.get(), 319.99998, 1e-5);
  // The tolerance is tight on purpose: an exact 320 lies 2e-5 away and would fail.
  EXPECT_NEAR(ProjectionPlanes::vertical_scale.get(), 319.99998, 1e-5);
  // A slope is an edge's distance from the centre over the focal length: (0 - 320) / 320 = -1. The
  // right and bottom edges reach one pixel past their bounds, (641 - 320) / 320 = 1.003125 and
  // (481 - 240) / 320 = 0.753125.
  EXPECT_NEAR(ProjectionPlanes::left_slope.get(), -1.0, 1e-6);
  EXPECT_NEAR(ProjectionPlanes::right_slope.get(), 1.003125, 1e-6);
  EXPECT_NEAR(ProjectionPlanes::top_slope.get(), -0.75, 1e-6);
  EXPECT_NEAR(ProjectionPlanes::bottom_slope.get(), 0.753125, 1e-6);
  // fy x C1 truncated, and fy x C2 x tan(45 degrees) / fov x C3 truncated.
  EXPECT_EQ(kCamera.vertical_scale().get(), 159);
  EXPECT_EQ(kCamera.field_of_view_scale().get(), 39);
  EXPECT_EQ(kCamera.double_field_of_view_scale().get(), 78);

  game_call<GameFn::set_render_detail>(1);
  // At level 1 the buffer and its centre are halved while the line pitch doubles to 1280.
  EXPECT_EQ(current_layout(), (ViewLayout{0, 639, 0, 479, 0, 320, 0, 240, 160, 120, 320, 240, 1280, 0}));
  EXPECT_NEAR(ProjectionPlanes::horizontal_scale.get(), 160.0, 1e-4);
}

TEST_F(Viewport, ThePixelAspectStretchesOneFocalScaleButNotTheSlopes) {
  struct Case {
    double aspect, fx, fy;
  };
  for (const Case c : {Case{2.0, 640.0, 320.0}, Case{0.5, 320.0, 640.0}}) {
    // Set before the rectangle, since the projection is worked out in the call that follows.
    kRenderWindow.aspect().set(c.aspect);
    game_call<GameFn::set_view_rect_relative>(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 4096);
    // From a base of 320, an aspect of 2 doubles the horizontal scale, and one of 0.5 doubles the
    // vertical scale, 320 / 0.5 = 640. The other scale keeps its value.
    EXPECT_NEAR(ProjectionPlanes::horizontal_scale.get(), c.fx, 1e-3) << c.aspect;
    EXPECT_NEAR(ProjectionPlanes::vertical_scale.get(), c.fy, 1e-3) << c.aspect;
    EXPECT_NEAR(ProjectionPlanes::right_slope.get(), 1.003125, 1e-6) << c.aspect;
    EXPECT_NEAR(ProjectionPlanes::bottom_slope.get(), 0.753125, 1e-6) << c.aspect;
  }
}

TEST_F(Viewport, AViewRescaledByFourIsLaidOutAgainThroughTheMapFromTheRectangleAlone) {
  detail_after_rect(0);
  // Saved before the rescaling, to be compared exactly afterwards.
  const double slopes[] = {ProjectionPlanes::left_slope.get(), ProjectionPlanes::right_slope.get(),
                           ProjectionPlanes::top_slope.get(), ProjectionPlanes::bottom_slope.get()};
  const std::int32_t fov_scale = kCamera.field_of_view_scale().get();

  // The high-resolution pass at n = 4: the window on its render target, the
  // rectangle and centre scaled, every derived field left as it was.
  constexpr std::int32_t n = 4;
  kRenderWindow.first_pixel().set(0x30000000);
  set_window(n * 640, n * 480, n * 640);
  // The copy refers to the same guest memory, so setting its fields changes what current_layout
  // reads.
  const Camera c = kCamera;
  c.first_column().set(n * c.first_column().get());
  // The last column is inclusive, so the exclusive end is scaled and one taken off: 4 * 384 - 1 =
  // 1535. Scaling 383 directly would give 1532 and lose three columns.
  c.last_column().set(n * (c.last_column().get() + 1) - 1);
  c.first_row().set(n * c.first_row().get());
  c.last_row().set(n * (c.last_row().get() + 1) - 1);
  // Column 192 becomes the block 768..771, and (4 - 1) / 2 = 1 picks 769, the lower of its two
  // middle columns.
  c.screen_centre_column().set(n * c.screen_centre_column().get() + (n - 1) / 2);
  c.screen_centre_row().set(n * c.screen_centre_row().get() + (n - 1) / 2);
  game_call_address(0x4B9504);

  EXPECT_EQ(current_layout(),
            (ViewLayout{256, 1535, 384, 1343, 256, 1536, 384, 1344, 769, 801, 2560, 1920, 2560, 0}));
  // Worked out afresh from the scaled rectangle, the left slope would be (256 - 769) / 640, about
  // -0.8016, instead of (64 - 192) / 160 = -0.8. Exact equality therefore shows that the slopes
  // were left alone.
  EXPECT_EQ(ProjectionPlanes::left_slope.get(), slopes[0]);
  EXPECT_EQ(ProjectionPlanes::right_slope.get(), slopes[1]);
  EXPECT_EQ(ProjectionPlanes::top_slope.get(), slopes[2]);
  EXPECT_EQ(ProjectionPlanes::bottom_slope.get(), slopes[3]);
  EXPECT_EQ(kCamera.field_of_view_scale().get(), fov_scale);
  EXPECT_EQ(kCamera.field_of_view().get(), 4096);

  // What earlier layouts left in the derived fields plays no part.
  for (const GuestField<std::int32_t> derived :
       {c.buffer_pixel_count(), c.buffer_centre_row(), c.buffer_centre_column(), c.depth_pitch(),
        c.view_offset(), c.bottom_bound(), c.right_bound(), c.buffer_height(), c.buffer_width(),
        c.buffer_pixel_count_copy(), c.left_bound(), c.line_pitch(), c.top_bound()}) {
    // A value that no layout here produces, so a derived field that the next call reads, or fails
    // to write again, shows up in the comparison. The rectangle and the screen centre are not in
    // the list, as they are the inputs.
    derived.set(-12345);
  }
  game_call_address(0x4B9504);
  EXPECT_EQ(current_layout(),
            (ViewLayout{256, 1535, 384, 1343, 256, 1536, 384, 1344, 769, 801, 2560, 1920, 2560, 0}));
}
