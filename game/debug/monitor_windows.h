// The debug monitor's windows: making, opening and destroying them, which
// one lies under the mouse, the part of one on the screen, drawing a frame,
// and the redraw of the whole monitor screen.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t monitor_window_create(std::int32_t x, std::int32_t y, std::int32_t w,
                                    std::int32_t h, std::uint32_t title);
std::uint32_t monitor_window_open(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                  std::uint32_t title);
void monitor_window_destroy(std::uint32_t window);
std::uint32_t monitor_window_at_mouse();
void monitor_window_visible_rect(std::uint32_t window, std::uint32_t rect);
void monitor_window_draw_frame(std::uint32_t window, std::uint32_t active);
void monitor_draw_background();
void monitor_redraw();

// The rectangle {x, y, w, h} that `monitor_window_visible_rect` gives.
struct MonitorRect {
  std::int32_t x, y, w, h;
};
MonitorRect monitor_visible_rect(std::uint32_t window);

// A frame over the rectangle, blank inside, in the drawing attribute, with
// the characters of the frame set at `frame_set` of the monitor's table.
void draw_monitor_frame(const MonitorRect& r, std::uint32_t frame_set);
