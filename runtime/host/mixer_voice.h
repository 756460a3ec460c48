// The mixer's voices: each plays a queue of host copies of sample buffers
// that the sound driver's functions took out of guest memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

// One buffer of a voice's queue: whole frames of sample bytes.
struct VoiceBuffer {
  std::vector<std::uint8_t> data;
  std::uint32_t frame_count = 0;
};

inline constexpr std::int32_t kFullVolume = 0x7FFF;
inline constexpr std::int32_t kCentrePan = 0x8000;
// 32.32 fixed point: a 22050 Hz sample played at 44100 Hz.
inline constexpr std::uint64_t kDefaultStep = 0x80000000;

// One voice; its index is the driver's sample handle. The driver's functions
// change the queue and the allocation under the audio device's lock; the
// words they touch without it (volume, bytes played) are atomic.
struct MixerVoice {
  bool active = false;
  bool sixteen_bit = false;  // signed 16-bit little-endian, else unsigned 8-bit
  bool stereo = false;       // left then right in each frame
  std::deque<VoiceBuffer> queue;  // the head plays, the rest wait
  std::uint64_t position = 0;     // 32.32 source frames into the head buffer
  std::uint64_t step = kDefaultStep;  // 32.32 source frames per output frame
  bool loop = false;                  // restart the last buffer when it ends
  std::atomic<std::int32_t> volume{0};  // 0..0x7FFF
  std::int32_t pan = kCentrePan;        // 0 left, 0x8000 centre, 0xFFFF right
  std::atomic<std::uint32_t> bytes_played{0};  // source bytes across buffers
  std::uint32_t callback = 0;       // guest code address, 0 for none
  std::uint32_t sample_record = 0;  // guest address of the last sample record
  bool end_warned = false;  // the game heard that the last buffer runs out
  bool finished = false;    // the last buffer ran out after the warning
  bool looped = false;      // wrapped since the last report

  // Back to a free voice with nothing queued.
  void clear();

  std::uint32_t frame_size() const { return (sixteen_bit ? 2u : 1u) * (stereo ? 2u : 1u); }
};

// A host copy of the sample bytes that a guest sample record points at, cut
// to whole frames of the voice. A length above 64 MB, or a range that does
// not fit in guest memory, gives an empty buffer.
VoiceBuffer rt_copy_guest_sample(const MixerVoice& voice, std::uint32_t sample_record);
