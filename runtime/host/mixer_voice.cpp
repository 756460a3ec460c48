/*
 * Resets voices and copies guest samples into host memory, so that mixing reads only the host
 * copy.
 */
#include "runtime/host/mixer_voice.h"

#include "runtime/host/sos_sample_record.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/platform/guest_address_space.h"

namespace {

constexpr std::uint32_t kLongestSample = 0x4000000;

}  // namespace

void MixerVoice::clear() {
  active = false;
  sixteen_bit = false;
  stereo = false;
  queue.clear();
  position = 0;
  step = kDefaultStep;
  loop = false;
  // A cleared voice is silent until a volume is set.
  volume.store(0, std::memory_order_relaxed);
  pan = kCentrePan;
  bytes_played.store(0, std::memory_order_relaxed);
  callback = 0;
  sample_record = 0;
  end_warned = false;
  finished = false;
  looped = false;
}

VoiceBuffer rt_copy_guest_sample(const MixerVoice& voice, std::uint32_t sample_record) {
  // The sum is 64 bits wide so that it cannot wrap: offset 0xFFFFFFF0 with base 0x20 gives
  // 0x100000010, not 0x10, and the range check sees it.
  const std::uint64_t start =
      std::uint64_t{rd32(sample_record + kSampleDataOffset)} +
      rt_selector_base(rd16(sample_record + kSampleDataSelector));
  const std::uint32_t length = rd32(sample_record + kSampleLength);
  VoiceBuffer buffer;
  if (length > kLongestSample || start + length > kGuestSpaceSize) return buffer;
  // Uses the voice's format, which must be set first. For 16-bit stereo, 10 bytes give 2 frames
  // and the last 2 bytes are dropped.
  buffer.frame_count = length / voice.frame_size();
  buffer.data.resize(std::size_t{buffer.frame_count} * voice.frame_size());
  guest_copy_out(buffer.data.data(), static_cast<std::uint32_t>(start), buffer.data.size());
  return buffer;
}
