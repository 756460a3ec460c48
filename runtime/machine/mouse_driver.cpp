#include "runtime/machine/mouse_driver.h"

#include <algorithm>

#include "runtime/machine/host_pointer.h"
#include "runtime/machine/log.h"
#include "runtime/machine/video_mode.h"

MouseDriverState g_mouse_driver;

MouseHost g_mouse_host{
    []() -> MouseOptions { rt_fatal("the mouse driver has no host to read its options from"); },
    [](int, int) { rt_fatal("the mouse driver has no host cursor to move"); }};

namespace {

// At sensitivity 100 four host pixels make one mickey.
constexpr int kMickeyDivisor = 400;

void add_mickeys(int pixels, int sensitivity, std::int64_t& mickeys, int& remainder) {
  const std::int64_t scaled = std::int64_t{pixels} * sensitivity + remainder;
  mickeys += scaled / kMickeyDivisor;
  remainder = static_cast<int>(scaled % kMickeyDivisor);
}

struct FrameSize {
  int width;
  int height;
};

// The presenter's frame, or 640 x 480 while none is set.
FrameSize frame_size() {
  if (g_video.width <= 0 || g_video.height <= 0) return {640, 480};
  return {g_video.width, g_video.height};
}

// The quotient of two numbers of which neither is negative, to the nearest
// whole number, halves up.
std::int64_t rounded_quotient(std::int64_t numerator, std::int64_t denominator) {
  return (2 * numerator + denominator) / (2 * denominator);
}

// Both ends of a range are reachable: the frame's first pixel maps onto the
// range's low end and its last pixel onto the high end, each pixel onto the
// nearest unit between. A frame one pixel wide, or an empty or reversed range,
// gives the low end.
int pixel_to_range(int pixel, int frame, int low, int high) {
  const std::int64_t units = std::int64_t{high} - low;
  const std::int64_t last_pixel = frame - 1;
  if (units <= 0 || last_pixel <= 0) return low;
  const std::int64_t on_frame = std::clamp<std::int64_t>(pixel, 0, last_pixel);
  return static_cast<int>(low + rounded_quotient(units * on_frame, last_pixel));
}

bool inside_range(int value, int low, int high) { return value >= low && value <= high; }

// The pixel whose unit lies nearest; the first pixel for a frame one pixel
// wide, or a range that pixel_to_range maps onto its low end alone.
int range_to_pixel(int value, int frame, int low, int high) {
  const std::int64_t units = std::int64_t{high} - low;
  const std::int64_t last_pixel = frame - 1;
  if (units <= 0 || last_pixel <= 0) return 0;
  const std::int64_t in_range = std::clamp<std::int64_t>(value, low, high) - low;
  return static_cast<int>(rounded_quotient(in_range * last_pixel, units));
}

}  // namespace

void rt_mouse_motion(int dx, int dy) {
  MouseDriverState& mouse = g_mouse_driver;
  const MouseOptions options = g_mouse_host.options();
  add_mickeys(dx, options.sensitivity, mouse.mickeys_x, mouse.remainder_x);
  add_mickeys(options.invert_y ? -dy : dy, options.sensitivity, mouse.mickeys_y,
              mouse.remainder_y);
}

void rt_mouse_button(std::uint32_t buttons, bool pressed) {
  MouseDriverState& mouse = g_mouse_driver;
  for (int i = 0; i < kMouseButtonCount; ++i) {
    const std::uint32_t bit = 1u << i;
    if ((buttons & bit) == 0) continue;
    MousePoint point;
    rt_mouse_position(point.x, point.y);
    if (pressed) {
      mouse.buttons |= bit;
      ++mouse.presses[i];
      mouse.press_points[i] = point;
    } else {
      mouse.buttons &= ~bit;
      ++mouse.releases[i];
      mouse.release_points[i] = point;
    }
    const std::uint32_t event = (pressed ? 2u : 4u) << (2 * i);
    if (mouse.handler != 0) mouse.queue.push({event, mouse.buttons});
  }
}

void rt_mouse_position(int& x, int& y) {
  MouseDriverState& mouse = g_mouse_driver;
  auto& placed = mouse.placed;
  if (placed && (placed->pixel.x != g_host_pointer.x || placed->pixel.y != g_host_pointer.y))
    placed.reset();
  if (placed && inside_range(placed->position.x, mouse.min_x, mouse.max_x) &&
      inside_range(placed->position.y, mouse.min_y, mouse.max_y)) {
    x = placed->position.x;
    y = placed->position.y;
    return;
  }
  const FrameSize frame = frame_size();
  x = pixel_to_range(g_host_pointer.x, frame.width, mouse.min_x, mouse.max_x);
  y = pixel_to_range(g_host_pointer.y, frame.height, mouse.min_y, mouse.max_y);
}

void rt_mouse_set_position(int x, int y) {
  MouseDriverState& mouse = g_mouse_driver;
  const FrameSize frame = frame_size();
  g_host_pointer.x = range_to_pixel(x, frame.width, mouse.min_x, mouse.max_x);
  g_host_pointer.y = range_to_pixel(y, frame.height, mouse.min_y, mouse.max_y);
  mouse.placed = MouseDriverState::Placement{{x, y}, {g_host_pointer.x, g_host_pointer.y}};
  g_mouse_host.warp_cursor(g_host_pointer.x, g_host_pointer.y);
}

std::optional<std::uint64_t> mouse_motion_read_time() { return g_mouse_driver.motion_read_ms; }

void reset_mouse_driver() { g_mouse_driver = MouseDriverState{}; }
