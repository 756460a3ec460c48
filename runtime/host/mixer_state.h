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
#include "runtime/host/wav_writer.h"

inline constexpr std::size_t kVoiceCount = 32;
inline constexpr int kOutputRate = 44100;  // frames per second
inline constexpr std::size_t kMixFrames = 8192;  // the most one callback mixes

struct Mixer {
  std::array<MixerVoice, kVoiceCount> voices;
  SDL_AudioDeviceID device = 0;  // 0: not open
  std::atomic<std::int32_t> master_volume{kFullVolume};
  bool muted = false;   // MX_HIDDEN when the device opened
  WavWriter capture;    // "sound_out.wav" with MX_WAVOUT
  std::array<std::int32_t, 2 * kMixFrames> mix{};  // left, right
  // Main thread only: the driver's own flags.
  bool driver_open = false;
  bool service_busy = false;
  unsigned starts_logged = 0;
};

extern Mixer g_mixer;
