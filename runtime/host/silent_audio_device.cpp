#include "runtime/host/silent_audio_device.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A thread that fell this many buffers behind (the host stalled it) counts
// again from now, as a device that ran dry plays on from where it is rather
// than catching up in a burst.
constexpr std::uint64_t kLongestLagBuffers = 8;

// How long `frames` frames take at `rate` frames a second.
Clock::duration time_of(std::uint64_t frames, int rate) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(frames * 1'000'000'000 / static_cast<std::uint64_t>(rate)));
}

}  // namespace

void SilentAudioDevice::open(const SDL_AudioSpec& output) {
  close();
  closing_ = false;
  thread_ = std::thread(&SilentAudioDevice::run, this, output);
}

void SilentAudioDevice::close() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SilentAudioDevice::run(SDL_AudioSpec output) {
  const std::size_t frame_bytes =
      static_cast<std::size_t>(SDL_AUDIO_BITSIZE(output.format)) / 8 * output.channels;
  std::vector<Uint8> stream(std::size_t{output.samples} * frame_bytes);
  const auto rate = static_cast<std::uint64_t>(output.freq);
  std::unique_lock<std::mutex> hold(mutex_);
  // The buffers are due on a grid from `origin`, so that late wake-ups do
  // not add up; the grid moves on by whole seconds to keep `frames` small.
  Clock::time_point origin = Clock::now();
  std::uint64_t frames = 0;  // played since origin
  for (;;) {
    const Clock::time_point due = origin + time_of(frames + output.samples, output.freq);
    if (wake_.wait_until(hold, due, [this] { return closing_; })) return;
    output.callback(output.userdata, stream.data(), static_cast<int>(stream.size()));
    frames += output.samples;
    if (frames >= rate) {
      origin += std::chrono::seconds(1);
      frames -= rate;
    }
    const Clock::time_point now = Clock::now();
    if (now - due > time_of(kLongestLagBuffers * output.samples, output.freq)) {
      origin = now;
      frames = 0;
    }
  }
}
