/*
 * Gives the mixer something that calls for sound at 44100 Hz: SDL's default device or, once
 * rt_start_audio has run, the silent device when SDL's does not open. Opening does nothing while
 * either is open, and closing resets the state so that a later open starts afresh. The callback
 * and these functions meet in g_mixer, so voices are cleared under MixerLock.
 */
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

void close_at_exit() {
  // atexit returns 0 on success, so a failed registration is tried again at the next open and a
  // successful one is not repeated.
  if (!g_closes_at_exit) g_closes_at_exit = std::atexit(&rt_close_audio) == 0;
}

// Whether SDL's audio driver failed to start; one that failed at the
// program's start is asked again, and says again why.
bool audio_driver_down() {
  return g_mixer.silent_without_device && SDL_WasInit(SDL_INIT_AUDIO) == 0 &&
         SDL_InitSubSystem(SDL_INIT_AUDIO) != 0;
}

}  // namespace

void rt_start_audio() {
  g_mixer.silent_without_device = true;
  // A driver that does not start is told of when the sound driver opens.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
}

bool rt_audio_silent_without_device() { return g_mixer.silent_without_device; }

void rt_open_audio() {
  if (g_mixer.device != 0 || g_mixer.silent_device.is_open()) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = kOutputChannels;
  wanted.samples = kDeviceFrames;
  wanted.callback = &rt_mix_audio;
  SDL_AudioSpec obtained{};
  // When the driver is down the open is skipped, so SDL_GetError below still tells why the driver
  // failed. Allowing no changes (the last 0) makes SDL convert, so the callback gets the wanted
  // format.
  const SDL_AudioDeviceID device =
      audio_driver_down() ? 0 : SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    if (!g_mixer.silent_without_device) {
      rt_log_printf("sound: cannot open audio: %s\n", SDL_GetError());
      return;
    }
    rt_log_printf("sound: cannot open audio: %s (playing silently at %d Hz)\n", SDL_GetError(),
                  wanted.freq);
    g_mixer.silent_device.open(wanted);
    close_at_exit();
    return;
  }
  // Set before the lock below, which is built from g_mixer.device.
  g_mixer.device = device;
  {
    const MixerLock lock;
    g_mixer.muted = env_is_set("MX_HIDDEN");
    if (env_is_set("MX_WAVOUT") && !g_mixer.capture.is_open()) g_mixer.capture.open(kCaptureName);
  }
  close_at_exit();
  // SDL opens devices paused, so the first callback comes only after muted and the capture are
  // set.
  SDL_PauseAudioDevice(device, 0);
  rt_log_printf("sound: SDL audio %d Hz\n", obtained.freq);
}

void rt_close_audio() {
  // SDL's own shutdown may have closed the device already.
  if (g_mixer.device != 0 && SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_CloseAudioDevice(g_mixer.device);
  g_mixer.device = 0;
  g_mixer.silent_device.close();
  g_mixer.silent_without_device = false;
  g_mixer.muted = false;
  // Closed after both devices, whose callbacks write to it.
  g_mixer.capture.close();
}

void rt_stop_all_voices() {
  {
    const MixerLock lock;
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
  // A voice that has run out still counts: mixing sets finished but leaves active set.
  for (const MixerVoice& voice : g_mixer.voices) count += voice.active ? 1 : 0;
  return count;
}
