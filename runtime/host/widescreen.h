// Which frame rows the window shows (the widescreen band), where the frame
// goes in the window (the output rectangle) and the maps between window
// points and frame pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/colour_conversion.h"

struct WidescreenState {
  int band_top = 0;
  int band_bottom = 200;  // exclusive
  int pending_top = -1;   // -1: no smaller band waits
  int pending_bottom = -1;
  std::uint64_t pending_since_ms = 0;
  double focus_row = -1.0;  // -1: none
  std::vector<std::uint8_t> previous_frame = std::vector<std::uint8_t>(320 * 240);
  float top_fraction = 0.0f;
  float bottom_fraction = 1.0f;
};

extern WidescreenState g_widescreen;

// Run by each present of an 8-bit frame: updates the band from the frame
// about to be converted (g_video's mode size and palette).
void rt_widescreen_band_step(const std::uint8_t* frame, std::uint64_t now_ms);

void rt_compute_output_rect(int client_width, int client_height, int& x, int& y, int& w, int& h);
void rt_window_to_game_coords(int wx, int wy, int& gx, int& gy);
void rt_warp_host_cursor(int gx, int gy);

// What the band step reads besides its own state. A client size of 0 (no
// window, or a minimised one) leaves the band out.
struct BandInput {
  const std::uint8_t* frame;  // width * height palette indices
  int width;
  int height;
  const Palette32* palette;  // 0xFFRRGGBB
  int client_width;
  int client_height;
  int widescreen;  // 0 off, 1 zoom to the picture, 2 fill the screen
  int aspect;
  std::uint64_t now_ms;
};

// The band step itself; where the band does not apply it shows the whole
// frame.
void widescreen_band_update(WidescreenState& state, const BandInput& input);
void show_whole_frame(WidescreenState& state, int height);

// The coordinate maps inside a game area of the given size, whose top-left
// corner is (0, 0).
struct PixelPoint {
  int x;
  int y;
};
PixelPoint game_area_to_frame(int area_width, int area_height, PixelPoint point);
PixelPoint frame_to_game_area(int area_width, int area_height, PixelPoint pixel);
