/*
 * Measures how many different frames are shown per second. frame_rate_step hashes a sample of each
 * frame, hands the hash to count_frame, and reports the rate when a window of time closes. All
 * state is in the caller's FrameRateCounter, which must be kept from frame to frame.
 */
#include "runtime/host/frame_rate.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "runtime/host/presenter.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kFnvOffset = 0x811C9DC5;
constexpr std::uint32_t kFnvPrime = 0x01000193;
constexpr std::size_t kSampleStride = 7;
constexpr std::uint64_t kTitleWindowMs = 1000;
constexpr std::uint64_t kLogWindowMs = 5000;

}  // namespace

std::uint32_t sampled_frame_hash(const std::uint8_t* frame, int width, int height) {
  // A 320 x 200 frame has 16000 words, of which 2286 are hashed. A change confined to the skipped
  // words goes unnoticed, and the frame counts as a repeat.
  const std::size_t words = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 4;
  std::uint32_t hash = kFnvOffset;
  for (std::size_t i = 0; i < words; i += kSampleStride) {
    std::uint32_t word;
    std::memcpy(&word, frame + 4 * i, sizeof word);
    hash = (hash ^ word) * kFnvPrime;
  }
  return hash;
}

std::optional<double> count_frame(FrameRateCounter& counter, std::uint32_t hash,
                                  std::uint64_t now_ms, std::uint64_t window_ms) {
  if (hash != counter.last_hash) {
    ++counter.distinct_frames;
    counter.last_hash = hash;
  }
  const std::uint64_t elapsed = now_ms - counter.window_start_ms;
  if (elapsed < window_ms) return std::nullopt;
  std::optional<double> rate;
  // The first window began at 0 ms and not at the first frame, so its rate would be meaningless.
  // Later, 30 distinct frames in 1200 ms give 25.0.
  if (counter.started)
    rate = static_cast<double>(counter.distinct_frames) * 1000.0 / static_cast<double>(elapsed);
  counter.started = true;
  counter.window_start_ms = now_ms;
  counter.distinct_frames = 0;
  return rate;
}

void frame_rate_step(FrameRateCounter& counter, const std::uint8_t* frame, int width, int height,
                     std::uint64_t now_ms, bool show_in_title, bool log_rate) {
  if (!show_in_title && !log_rate) return;
  // When both outputs are on, the log follows the title's shorter window.
  const std::uint64_t window_ms = show_in_title ? kTitleWindowMs : kLogWindowMs;
  const std::optional<double> rate =
      count_frame(counter, sampled_frame_hash(frame, width, height), now_ms, window_ms);
  if (!rate) return;
  if (log_rate) rt_log_printf("fps: %.1f\n", *rate);
  if (show_in_title && rt_window() != nullptr) {
    char title[64];
    std::snprintf(title, sizeof title, "%s  -  %.0f fps", kWindowTitle, *rate);
    SDL_SetWindowTitle(rt_window(), title);
  }
}
