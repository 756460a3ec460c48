// The frame-rate counter: distinct frames per window of time, told by a hash
// of a sample of each frame, shown in the window title or logged.
#pragma once

#include <cstdint>
#include <optional>

struct FrameRateCounter {
  bool started = false;  // false during the first window, which begins at 0 ms
  std::uint64_t window_start_ms = 0;
  int distinct_frames = 0;
  std::uint32_t last_hash = 0;
};

// FNV-1a over word 0 and every seventh 32-bit word of the 8-bit frame below
// width * height / 4.
std::uint32_t sampled_frame_hash(const std::uint8_t* frame, int width, int height);

// Counts the frame when its hash differs from the last one. Once `window_ms`
// have passed since the window began, a new window begins and the rate of
// the one that ended is returned (none for the first window).
std::optional<double> count_frame(FrameRateCounter& counter, std::uint32_t hash,
                                  std::uint64_t now_ms, std::uint64_t window_ms);

// Counts the frame and reports the rate: in the window title with `ShowFPS`
// (every second), in the log with MX_FPS (every five seconds when alone).
void frame_rate_step(FrameRateCounter& counter, const std::uint8_t* frame, int width, int height,
                     std::uint64_t now_ms, bool show_in_title, bool log_rate);
