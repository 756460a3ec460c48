// Holds an SDL audio device's lock for its lifetime, so that the device's
// callback never sees state half changed; without a device (0) there is
// nothing to hold.
#pragma once

#include <SDL.h>

class AudioDeviceLock {
 public:
  explicit AudioDeviceLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~AudioDeviceLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  AudioDeviceLock(const AudioDeviceLock&) = delete;
  AudioDeviceLock& operator=(const AudioDeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};
