/*
 * Carries out the game's sound driver calls on the mixer's shared voices. Far pointer arguments
 * become flat guest addresses, sample records are read from guest memory, and a start fills a free
 * voice whose index is the handle that later calls pass back. A voice belongs to the game while
 * its active flag is set; stopping it, or the callback service's report that it finished, frees it
 * for the next start. Initialisation opens the audio output and hands the game the timer routine
 * through which that service runs.
 */
#include "runtime/host/sos_driver.h"

#include <algorithm>
#include <iterator>

#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"
#include "runtime/host/sos_sample_record.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

namespace {

// This many starts are logged even without MX_SOSLOG.
constexpr unsigned kStartsAlwaysLogged = 40;
// The smallest record volume with a bit in its upper half; from here on the field is read as two
// halves.
constexpr std::uint32_t kVolumeHalves = 0x10000;
constexpr double kPitchUnitRate = 22050.0;
constexpr double kFixedPointOne = 4294967296.0;  // 2^32

// The selector's base plus the offset gives a flat guest address. The cast drops the upper half of
// the selector's stack word, which is not part of the selector.
std::uint32_t far_address(std::uint32_t offset, std::uint32_t selector_word) {
  return offset + rt_selector_base(static_cast<std::uint16_t>(selector_word));
}

// Gives null for a handle out of range and for a voice that is not active, so callers treat both
// alike. The range test must come first, since the handle indexes the array.
MixerVoice* allocated_voice(std::uint32_t handle) {
  if (handle >= kVoiceCount) return nullptr;
  MixerVoice& voice = g_mixer.voices[handle];
  return voice.active ? &voice : nullptr;
}

// A volume word from the game: with bit 15 set it means full volume.
std::int32_t volume_from_word(std::uint32_t value) {
  // Bits above the word are dropped: 0x12344000 gives 0x4000, while 0x8000 gives kFullVolume.
  const std::uint32_t word = value & 0xFFFF;
  return (word & 0x8000) != 0 ? kFullVolume : static_cast<std::int32_t>(word);
}

// The record's volume is the value itself, or the average of two halves.
std::int32_t volume_from_record(std::uint32_t field) {
  // 0x5000 is taken as it is; 0x40002000 has the halves 0x2000 and 0x4000 and averages to 0x3000.
  // The result is then capped at kFullVolume.
  const std::uint32_t volume = field < kVolumeHalves ? field : ((field & 0xFFFF) + (field >> 16)) / 2;
  return static_cast<std::int32_t>(std::min<std::uint32_t>(volume, kFullVolume));
}

// The step is the source frames consumed per output frame, with 32 fraction bits. A pitch of
// 0x10000 means 22050 Hz, which at an output rate of 44100 Hz is half a frame, 0x80000000. The
// product is computed in double, so a large pitch does not overflow 32 bits.
std::uint64_t step_for_pitch(std::uint32_t flags, std::uint32_t pitch) {
  if ((flags & kSamplePitchValid) == 0 || pitch == 0) return kDefaultStep;
  return static_cast<std::uint64_t>(pitch * kPitchUnitRate / 65536 / kOutputRate * kFixedPointOne);
}

// A sample loops when it asks to, or when it carries the game's looping mark
// but no callback that would feed the voice itself.
bool sample_loops(std::uint32_t flags, std::uint32_t callback) {
  return (flags & kSampleLoops) != 0 ||
         ((flags & kSampleLoopsWithoutCallback) != 0 && callback == 0);
}

// Needs the mixer lock held by the caller. The callback is stored before the loop decision that
// reads it, and the format is set before the voice is passed to the copy of the sample.
void start_voice(MixerVoice& voice, std::uint32_t record) {
  const std::uint32_t flags = rd32(record + kSampleFlags);
  voice.clear();
  // Sixteen bits is the default: flags 0x20 give eight bits, but 0xA0 and 0 give sixteen.
  voice.sixteen_bit = (flags & kSampleEightBit) == 0 || (flags & kSampleSixteenBitAnyway) != 0;
  voice.stereo = rd32(record + kSampleChannels) == kStereoChannels;
  voice.callback = rd32(record + kSampleCallback);
  voice.loop = sample_loops(flags, voice.callback);
  voice.sample_record = record;
  voice.volume.store(volume_from_record(rd32(record + kSampleVolume)), std::memory_order_relaxed);
  voice.pan = (flags & kSamplePanValid) != 0 ? rd16(record + kSamplePan) : kCentrePan;
  voice.step = step_for_pitch(flags, rd32(record + kSamplePitch));
  voice.queue.push_back(rt_copy_guest_sample(voice, record));
  voice.active = true;
}

}  // namespace

bool sound_log_enabled() { return env_is_set("MX_SOSLOG"); }

std::uint32_t rt_sos_start_sample(std::uint32_t /*driver*/, std::uint32_t record_offset,
                                  std::uint32_t record_selector) {
  const std::uint32_t record = far_address(record_offset, record_selector);
  int handle = -1;
  {
    // One lock covers the search and the filling, so a voice found free cannot be taken by another
    // lock holder before it is marked active.
    const MixerLock lock;
    const auto free_voice = std::find_if(g_mixer.voices.begin(), g_mixer.voices.end(),
                                         [](const MixerVoice& voice) { return !voice.active; });
    if (free_voice != g_mixer.voices.end()) {
      start_voice(*free_voice, record);
      handle = static_cast<int>(free_voice - g_mixer.voices.begin());
    }
  }
  // A start that found no voice is logged too, with handle -1, and counts toward the limit.
  if (g_mixer.starts_logged < kStartsAlwaysLogged || sound_log_enabled()) {
    rt_log_printf("sos start: h=%d size=%u chan=%u vol=%x flags=%x cb=%08x\n", handle,
                  rd32(record + kSampleLength), rd32(record + kSampleChannels),
                  rd32(record + kSampleVolume), rd32(record + kSampleFlags),
                  rd32(record + kSampleCallback));
  }
  ++g_mixer.starts_logged;
  return handle < 0 ? kSosNoFreeVoice : static_cast<std::uint32_t>(handle);
}

std::uint32_t rt_sos_continue_sample(std::uint32_t /*driver*/, std::uint32_t handle,
                                     std::uint32_t record_offset, std::uint32_t record_selector) {
  MixerVoice* voice = allocated_voice(handle);
  if (voice == nullptr) return kSosBadHandle;
  const std::uint32_t record = far_address(record_offset, record_selector);
  // The guest bytes are copied before the lock is taken, which keeps the copying out of the locked
  // section.
  VoiceBuffer buffer = rt_copy_guest_sample(*voice, record);
  const std::uint32_t callback = rd32(record + kSampleCallback);
  const MixerLock lock;
  // The game feeds a voice in answer to the warning that its last buffer runs
  // out; on a busy machine the audio thread may reach the end first. The
  // answer still counts: the voice starts again with this buffer alone, and
  // is warned again before it runs out, as a voice fed in time would be.
  if (voice->finished) {
    voice->queue.clear();
    voice->position = 0;
    voice->finished = false;
    voice->end_warned = false;
  }
  voice->queue.push_back(std::move(buffer));
  // A record without a callback leaves the voice's earlier one in place.
  if (callback != 0) voice->callback = callback;
  voice->sample_record = record;
  return 0;
}

std::uint32_t rt_sos_stop_sample(std::uint32_t /*driver*/, std::uint32_t handle) {
  if (sound_log_enabled()) rt_log_printf("sos stop: h=%u\n", handle);
  MixerVoice* voice = allocated_voice(handle);
  // Stopping a voice that is already free succeeds and changes nothing.
  if (voice == nullptr) return 0;
  const MixerLock lock;
  voice->queue.clear();
  voice->active = false;
  return 0;
}

std::uint32_t rt_sos_sample_done(std::uint32_t /*driver*/, std::uint32_t handle) {
  if (handle >= kVoiceCount) return kSosBadHandle;
  // A voice that has played out still counts as busy here until the callback service reports it or
  // the game stops it, because only then is active cleared.
  return g_mixer.voices[handle].active ? 0 : 1;
}

std::uint32_t rt_sos_get_sample_position(std::uint32_t /*driver*/, std::uint32_t handle) {
  const MixerVoice* voice = allocated_voice(handle);
  return voice == nullptr ? 0 : voice->bytes_played.load(std::memory_order_relaxed);
}

std::uint32_t rt_sos_set_sample_volume(std::uint32_t /*driver*/, std::uint32_t handle,
                                       std::uint32_t volume) {
  MixerVoice* voice = allocated_voice(handle);
  if (voice == nullptr) return 0;
  // Hands back the volume that was in force before. The volume is atomic, so the swap needs no
  // mixer lock.
  return static_cast<std::uint32_t>(
      voice->volume.exchange(volume_from_word(volume), std::memory_order_relaxed));
}

std::uint32_t rt_sos_set_master_volume(std::uint32_t /*driver*/, std::uint32_t volume) {
  // Unlike the sample volume call, this one does not return the previous value.
  g_mixer.master_volume.store(volume_from_word(volume), std::memory_order_relaxed);
  return 0;
}

std::uint32_t rt_sos_noop_a() { return 0; }
std::uint32_t rt_sos_noop_b() { return 0; }

std::uint32_t rt_sos_init_driver(std::uint32_t driver_id, std::uint32_t /*hardware_offset*/,
                                 std::uint32_t /*hardware_selector*/, std::uint32_t init_offset,
                                 std::uint32_t init_selector, std::uint32_t handle_offset,
                                 std::uint32_t handle_selector) {
  rt_open_audio();
  g_mixer.master_volume.store(kFullVolume, std::memory_order_relaxed);
  g_mixer.driver_open = true;
  g_sos_timer_callback_service = &rt_sos_run_sample_callbacks;
  const std::uint32_t init = far_address(init_offset, init_selector);
  // The game receives this far pointer as the driver's timer routine; its timer chain calls it,
  // and the call ends up in rt_sos_run_sample_callbacks.
  wr32(init + kInitTimerOffset, kMagicSosTimerCallback);
  wr16(init + kInitTimerSelector, kFlatCodeSelector);
  // The driver handle is 0, the same value that the sample callbacks get as their first argument.
  wr32(far_address(handle_offset, handle_selector), 0);
  rt_log_printf("sound: native SOS driver (id %x, buffer %x, rate %u)\n", driver_id,
                rd32(init + kInitBufferSize), rd32(init + kInitSampleRate));
  return 0;
}

std::uint32_t rt_sos_uninit_driver() {
  rt_stop_all_voices();
  return 0;
}

std::uint32_t rt_sos_get_capabilities(std::uint32_t /*driver*/, std::uint32_t record_offset,
                                      std::uint32_t record_selector) {
  static constexpr char kDeviceName[] = "Korvel mixer";
  static constexpr std::uint32_t kFields[] = {
      1024,   // as the driver interface reports it
      16,     // bits per sample
      2,      // channels
      4000,   // lowest sample rate
      44100,  // highest sample rate
  };
  const std::uint32_t record = far_address(record_offset, record_selector);
  // The record is zeroed whole first, so that the gap between the name and offset 32, and the
  // bytes from 52 to 95 after the five fields, do not keep old guest data.
  for (std::uint32_t i = 0; i < kCapabilitiesSize; ++i) wr8(record + i, 0);
  // The copy includes the terminating zero; name and terminator must end before the fields at
  // offset 32.
  guest_copy_in(record, kDeviceName, sizeof kDeviceName);
  for (std::uint32_t i = 0; i < std::size(kFields); ++i)
    wr32(record + kCapabilitiesFieldsOffset + 4 * i, kFields[i]);
  return 0;
}
