#include "runtime/host/mixer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/host/mixer_state.h"

// Every playing voice is resampled to 44100 Hz by taking the source frame at
// the integer position (no interpolation), scaled by its volume, the master
// volume and its pan, summed and clipped to 16 bits.

namespace {

constexpr std::int64_t kFullGain = 0xFFFF;
constexpr std::int64_t kVolumeScale = 0x7FFF;
constexpr std::size_t kBytesPerFrame = 4;
constexpr int kLongestRequest = 32771;  // longer requests mix kMixFrames frames

struct PanGains {
  std::int64_t left;
  std::int64_t right;
};

PanGains pan_gains(std::int32_t pan) {
  if (pan > kCentrePan) return {std::min<std::int64_t>((kFullGain - pan) * 2, kFullGain), kFullGain};
  if (pan < kCentrePan) return {kFullGain, std::min<std::int64_t>(std::int64_t{pan} * 2, kFullGain)};
  return {kFullGain, kFullGain};
}

struct Frame {
  std::int64_t left;
  std::int64_t right;
};

std::int64_t sample_at(const std::uint8_t* data, bool sixteen_bit) {
  if (sixteen_bit) {
    std::int16_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
  }
  return (std::int64_t{*data} - 128) * 256;
}

Frame frame_at(const MixerVoice& voice, const VoiceBuffer& buffer, std::uint32_t index) {
  const std::uint8_t* data = buffer.data.data() + std::size_t{index} * voice.frame_size();
  const std::int64_t left = sample_at(data, voice.sixteen_bit);
  if (!voice.stereo) return {left, left};
  return {left, sample_at(data + (voice.sixteen_bit ? 2 : 1), voice.sixteen_bit)};
}

std::uint32_t frame_index(std::uint64_t position) { return static_cast<std::uint32_t>(position >> 32); }

// Moves the voice on to a frame it can play: the next buffer, or the start of
// its last one when it loops. False when there is nothing left to play: the
// voice holds at the end until the game was warned, and then finishes.
bool reach_playable_frame(MixerVoice& voice) {
  while (frame_index(voice.position) >= voice.queue.front().frame_count) {
    const std::uint64_t length = std::uint64_t{voice.queue.front().frame_count} << 32;
    if (voice.queue.size() > 1) {
      voice.queue.pop_front();
      voice.position -= length;
      voice.end_warned = false;
    } else if (voice.loop && length != 0) {
      voice.position -= length;
      voice.end_warned = false;
      voice.looped = true;
    } else {
      if (voice.end_warned)
        voice.finished = true;
      else
        voice.position = length;
      return false;
    }
  }
  return true;
}

void mix_voice(MixerVoice& voice, std::int32_t* mix, std::size_t frames) {
  const PanGains gains = pan_gains(voice.pan);
  const std::int64_t volume = std::int64_t{voice.volume.load(std::memory_order_relaxed)} *
                              g_mixer.master_volume.load(std::memory_order_relaxed) / kVolumeScale;
  std::uint32_t bytes_played = voice.bytes_played.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < frames; ++i) {
    if (!reach_playable_frame(voice)) break;
    const std::uint32_t index = frame_index(voice.position);
    const Frame frame = frame_at(voice, voice.queue.front(), index);
    mix[2 * i] += static_cast<std::int32_t>(frame.left * volume / kVolumeScale * gains.left / kFullGain);
    mix[2 * i + 1] +=
        static_cast<std::int32_t>(frame.right * volume / kVolumeScale * gains.right / kFullGain);
    voice.position += voice.step;
    bytes_played += (frame_index(voice.position) - index) * voice.frame_size();
  }
  voice.bytes_played.store(bytes_played, std::memory_order_relaxed);
}

std::int16_t clip(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void rt_mix_audio(void* /*unused*/, std::uint8_t* stream, int length) {
  const std::size_t requested = static_cast<std::size_t>(std::max(length, 0));
  const std::size_t frames = length > kLongestRequest ? kMixFrames : requested / kBytesPerFrame;
  std::int32_t* mix = g_mixer.mix.data();
  std::fill_n(mix, 2 * frames, 0);
  for (MixerVoice& voice : g_mixer.voices) {
    if (voice.active && !voice.finished && !voice.queue.empty()) mix_voice(voice, mix, frames);
  }
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    const std::int16_t sample = clip(mix[i]);
    std::memcpy(stream + 2 * i, &sample, sizeof sample);
  }
  const std::size_t mixed_bytes = frames * kBytesPerFrame;
  g_mixer.capture.write(stream, mixed_bytes);
  if (g_mixer.muted) std::memset(stream, 0, mixed_bytes);
  if (requested > mixed_bytes) std::memset(stream + mixed_bytes, 0, requested - mixed_bytes);
}
