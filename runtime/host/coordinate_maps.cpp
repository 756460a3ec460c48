// The maps between points of the window and pixels of the frame, through the
// output rectangle and the rows the widescreen band shows.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/platform/environment.h"

namespace {

struct OutputRect {
  int x, y, w, h;
};

// The rectangle is worked out afresh for each mapping, so a changed window size counts at once.
OutputRect output_rect(int area_width, int area_height) {
  OutputRect rect{};
  rt_compute_output_rect(area_width, area_height, rect.x, rect.y, rect.w, rect.h);
  return rect;
}

// A guest-given pixel far outside the frame maps to a point far outside the
// window, never past what an int holds.
int saturated(double value) {
  // The clamp must come before the cast, since converting a double that an int cannot hold is
  // undefined.
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(value, kLowest, kHighest));
}

// With fractions 0.125 and 0.875 of a 480-row frame, the band has 360 rows and 60 lie above it.
double band_rows() {
  return (static_cast<double>(g_widescreen.bottom_fraction) - g_widescreen.top_fraction) *
         g_video.height;
}

double rows_above_band() { return static_cast<double>(g_widescreen.top_fraction) * g_video.height; }

}  // namespace

PixelPoint game_area_to_frame(int area_width, int area_height, PixelPoint point) {
  const OutputRect rect = output_rect(area_width, area_height);
  // Multiplying first, in 64 bits, keeps the precision without overflow. For a rectangle 1440 wide
  // at x 240 and a 640-pixel frame, point 960 gives 720 * 640 / 1440 = 320. Points beside the
  // rectangle are not pulled in: 0 gives -106.
  const std::int64_t x = (std::int64_t{point.x} - rect.x) * g_video.width / rect.w;
  const double y =
      (static_cast<double>(point.y) - rect.y) * band_rows() / rect.h + rows_above_band();
  return {saturated(static_cast<double>(x)), saturated(y)};
}

// The inverse of game_area_to_frame; the caller must make sure that the frame width is not 0, as
// it is a divisor here.
PixelPoint frame_to_game_area(int area_width, int area_height, PixelPoint pixel) {
  const OutputRect rect = output_rect(area_width, area_height);
  const std::int64_t x = rect.x + std::int64_t{pixel.x} * rect.w / g_video.width;
  const double y = (pixel.y - rows_above_band()) * rect.h / band_rows() + rect.y;
  return {saturated(static_cast<double>(x)), saturated(y)};
}

void rt_window_to_game_coords(int wx, int wy, int& gx, int& gy) {
  GameArea area{};
  // Without a window, a game area or a frame there is nothing to scale by, so the point passes
  // through unchanged.
  if (rt_window() == nullptr || !rt_game_area(area) || g_video.width <= 0) {
    gx = wx;
    gy = wy;
    return;
  }
  // The game area starts area.top rows below the window's top; rt_warp_host_cursor adds the same
  // offset back.
  const PixelPoint pixel = game_area_to_frame(area.width, area.height, {wx, wy - area.top});
  gx = pixel.x;
  gy = pixel.y;
}

void rt_warp_host_cursor(int gx, int gy) {
  SDL_Window* window = rt_window();
  GameArea area{};
  if (env_is_set("MX_HIDDEN") || window == nullptr || g_video.width <= 0 ||
      rt_window_has_focus() == 0 || !rt_game_area(area)) {
    return;
  }
  const PixelPoint point = frame_to_game_area(area.width, area.height, {gx, gy});
  SDL_WarpMouseInWindow(window, point.x, point.y + area.top);
}
