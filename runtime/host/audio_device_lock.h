// Holds the lock of a playback device for its lifetime, so that the device's
// callback never sees state half changed: SDL's device's when one opened (0
// when none did) and the silent stand-in's, which its thread holds while it
// calls the callback.
#pragma once

#include <SDL.h>

#include <mutex>

#include "runtime/host/silent_audio_device.h"

class AudioDeviceLock {
 public:
  AudioDeviceLock(SDL_AudioDeviceID device, SilentAudioDevice& silent_device)
      : device_(device), silent_device_(silent_device.lock()) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~AudioDeviceLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  AudioDeviceLock(const AudioDeviceLock&) = delete;
  AudioDeviceLock& operator=(const AudioDeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
  std::lock_guard<std::mutex> silent_device_;
};
