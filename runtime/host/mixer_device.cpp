#include "runtime/host/mixer.h"

#include <cstdlib>

#include "runtime/host/mixer_state.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

Mixer g_mixer;

namespace {

constexpr Uint8 kOutputChannels = 2;
constexpr Uint16 kDeviceFrames = 1024;
constexpr const char* kCaptureName = "sound_out.wav";

bool g_closes_at_exit = false;

}  // namespace

void rt_open_audio() {
  if (g_mixer.device != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = kOutputChannels;
  wanted.samples = kDeviceFrames;
  wanted.callback = &rt_mix_audio;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    rt_log_printf("sound: cannot open audio: %s\n", SDL_GetError());
    return;
  }
  g_mixer.device = device;
  {
    AudioDeviceLock lock(g_mixer.device);
    g_mixer.muted = env_is_set("MX_HIDDEN");
    if (env_is_set("MX_WAVOUT") && !g_mixer.capture.is_open()) g_mixer.capture.open(kCaptureName);
  }
  if (!g_closes_at_exit) g_closes_at_exit = std::atexit(&rt_close_audio) == 0;
  SDL_PauseAudioDevice(device, 0);
  rt_log_printf("sound: SDL audio %d Hz\n", obtained.freq);
}

void rt_close_audio() {
  // SDL's own shutdown may have closed the device already.
  if (g_mixer.device != 0 && SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_CloseAudioDevice(g_mixer.device);
  g_mixer.device = 0;
  g_mixer.muted = false;
  g_mixer.capture.close();
}

void rt_stop_all_voices() {
  {
    AudioDeviceLock lock(g_mixer.device);
    for (MixerVoice& voice : g_mixer.voices) voice.clear();
  }
  g_mixer.driver_open = false;
}

void rt_sound_reset(const char* /*name*/) {
  rt_stop_all_voices();
  g_mixer.starts_logged = 0;
}

int rt_count_active_voices() {
  int count = 0;
  for (const MixerVoice& voice : g_mixer.voices) count += voice.active ? 1 : 0;
  return count;
}
