// A playback device that plays nothing: a thread that asks its callback for
// one buffer of frames every buffer period at the device's rate, as an SDL
// audio device does, and throws the frames away. It stands in for a device
// that did not open, so that whatever the callback moves on (voice
// positions, ends of buffers) moves on in time. It sleeps between periods.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class SilentAudioDevice {
 public:
  SilentAudioDevice() = default;
  ~SilentAudioDevice() { close(); }
  SilentAudioDevice(const SilentAudioDevice&) = delete;
  SilentAudioDevice& operator=(const SilentAudioDevice&) = delete;

  // Starts calling output.callback with buffers of output.samples frames of
  // output.format and output.channels, output.freq frames a second on average.
  void open(const SDL_AudioSpec& output);
  // Stops the calls; the last one has returned when this returns.
  void close();
  bool is_open() const { return thread_.joinable(); }

  // Held by the thread while the callback runs, as SDL holds a device's
  // lock: whoever holds it keeps the callback waiting.
  std::mutex& lock() { return mutex_; }

 private:
  void run(SDL_AudioSpec output);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;  // under mutex_
  std::thread thread_;
};
