// The mixer's state shared by the audio callback, the device and the sound
// driver's functions.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/host/audio_device_lock.h"
#include "runtime/host/mixer_voice.h"
#include "runtime/host/silent_audio_device.h"
#include "runtime/host/wav_writer.h"

inline constexpr std::size_t kVoiceCount = 32;
inline constexpr int kOutputRate = 44100;  // frames per second
inline constexpr std::size_t kMixFrames = 8192;  // the most one callback mixes

struct Mixer {
  std::array<MixerVoice, kVoiceCount> voices;
  SDL_AudioDeviceID device = 0;  // 0: not open
  // A silent device mixes in the device's stead when none opens, once the
  // program asked for it (rt_start_audio); test programs mix by hand.
  bool silent_without_device = false;
  std::atomic<std::int32_t> master_volume{kFullVolume};
  bool muted = false;   // MX_HIDDEN when the device opened
  WavWriter capture;    // "sound_out.wav" with MX_WAVOUT
  std::array<std::int32_t, 2 * kMixFrames> mix{};  // left, right
  // Main thread only: the driver's own flags.
  bool driver_open = false;
  bool service_busy = false;
  unsigned starts_logged = 0;
  // Last, so that its thread ends before the state it mixes goes.
  SilentAudioDevice silent_device;
};

extern Mixer g_mixer;

// Keeps the mixing waiting, on the device's thread or the silent device's,
// while the driver's functions change the voices.
class MixerLock : public AudioDeviceLock {
 public:
  MixerLock() : AudioDeviceLock(g_mixer.device, g_mixer.silent_device) {}
};
