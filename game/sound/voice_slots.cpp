/*
 * Moves sound entries on and off the four driver voices. Free slot indexes live on a small stack:
 * starting a voice pops one, prepares the slot's two records, has both halves filled and hands the
 * first record to the driver, while freeing a voice stops it and pushes the index back. An entry's
 * voice number links it to its slot, so it must change together with the stack.
 */
#include "game/sound/voice_slots.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/sound/adpcm_decoding.h"

namespace {

constexpr std::uint8_t kEightBitSilence = 0x80;

std::uint32_t free_slot_count() { return rd32(kFreeSlotCount); }

// Stops every entry of the active list but `starting` that no longer sounds,
// so that its slot comes free.
void stop_silent_entries(std::uint32_t starting) {
  // The next node is read before the stop, which may take the current one off the list.
  for (std::uint32_t node = rd32(kActiveSounds); node != 0;) {
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t entry = rd32(node + kListNodeData);
    // The starting entry has no voice yet and would count as silent, so it is passed over.
    if (entry != starting && game_call<GameFn::sound_is_playing>(entry) == 0)
      game_call<GameFn::sound_stop>(entry);
    node = next;
  }
}

// Record 1 as both records start: how to play the entry's halves, its
// completion callback and no half yet.
void prepare_first_record(SoundEntry entry, SosSampleRecord record, bool looping) {
  std::uint32_t flags = describe_sample(entry, record, looping);
  if (entry.has_flag(kSampleOneChannel) && rd32(kPanEnabled) != 0) {
    record.pan_extra().set(0);
    record.pan().set(rd32(kNextVoicePan));
    flags |= kSamplePanValid;
    wr32(kNextVoicePan, kDefaultVoicePan);
  }
  record.flags().set(flags);
  record.callback_offset().set(guest_address_of(GameFn::sound_sample_done));
  record.callback_selector().set(g_cpu.cs);
  record.callback_extra().set(0);
  // The record carries no data and counts as free until its half has been filled.
  record.point_at(0, 0);
  record.in_use().set(SosSampleRecord::kFree);
  record.release_mark().set(1);
}

// Data decoded while it plays starts from the first sample's decoder state,
// which a looping sound returns to at every wrap.
void start_decoding(SoundEntry entry) {
  start_decoder_states(entry.decoder_state(), entry.flags().get());
  std::memcpy(guest_ptr(entry.saved_decoder_state().address()),
              guest_ptr(entry.decoder_state().address()), SoundEntry::kDecoderStatesBytes);
}

}  // namespace

// The flags are returned rather than stored, so the caller can add its own bits, such as the pan
// bit, before writing them. Missing channels are tested for two-channel entries only.
std::uint32_t describe_sample(SoundEntry entry, SosSampleRecord record, bool looping) {
  std::uint32_t flags = kSampleStarted;
  if (entry.has_flag(kSampleOneChannel)) {
    record.channels().set(2);
  } else {
    record.channels().set(kStereoChannels);
    if (kDriverCapabilities.channels().get() == 0) flags |= kSampleMissingChannels;
  }
  record.volume().set(static_cast<std::uint32_t>(entry.volume().get()));
  record.loop_count().set(looping ? -1 : 0);
  if (looping) flags |= kSampleLoopsWithoutCallback;
  return flags;
}

std::uint32_t take_free_slot() {
  // The count drops before the read: from 4 it becomes 3 and byte 3 is taken. A count of 0 would
  // wrap, so `sound_start_voice` checks it first.
  const std::uint32_t count = free_slot_count() - 1;
  wr32(kFreeSlotCount, count);
  return rd8(kFreeSlotStack + count);
}

void free_voice_slot(SoundEntry entry) {
  // The entry must hold a slot here, as -1 would index outside the tables. The number is read
  // before the entry loses it at the end.
  const std::uint32_t n = voice_slot_of(entry);
  game_call<GameFn::rt_sos_stop_sample>(sound_driver(), slot_handle(n).get());
  for (const SosSampleRecord record : {voice_slot(n).first(), voice_slot(n).second()}) {
    record.in_use().set(SosSampleRecord::kFree);
    record.release_mark().set(1);
  }
  const std::uint32_t count = free_slot_count();
  wr8(kFreeSlotStack + count, static_cast<std::uint8_t>(n));
  wr32(kFreeSlotCount, count + 1);
  slot_handle(n).set(-1);
  entry.voice().set(-1);
}

void sound_start_voice(std::uint32_t address, std::uint32_t new_state) {
  if (free_slot_count() == 0) {
    stop_silent_entries(address);
    if (free_slot_count() == 0) {
      game_call<GameFn::sound_stop>(address);
      return;
    }
  }
  const SoundEntry entry(address);
  const std::uint32_t n = take_free_slot();
  entry.voice().set(static_cast<std::int32_t>(n));
  entry.consumed().set(0);
  entry.read_position().set(entry.data_area().get());

  const SoundVoiceSlot slot = voice_slot(n);
  std::memset(guest_ptr(slot.address()), 0, SoundVoiceSlot::kBytes);
  const auto state = static_cast<SoundState>(new_state);
  prepare_first_record(entry, slot.first(), state == SoundState::looping);
  if (entry.has_flag(kSampleAdpcm)) start_decoding(entry);
  // Copied once the format, volume, flags and callback are set but before any data is attached, so
  // both records differ later only in what each half brings.
  std::memcpy(guest_ptr(slot.second().address()), guest_ptr(slot.first().address()),
              SosSampleRecord::kBytes);
  if (eight_bit_driver()) std::memset(guest_ptr(slot_half(n, 0)), kEightBitSilence, kHalfBytes);

  const std::uint16_t data_segment = g_cpu.ds;
  // The first refill runs while both records are free. Marking record 1 as in use and pointing it
  // at its half leaves record 2 as the free one for the second refill.
  game_call<GameFn::sound_stream_refill>(address);
  slot.first().in_use().set(static_cast<std::int32_t>(n));
  slot.first().point_at(slot_half(n, 0), data_segment);
  game_call<GameFn::sound_stream_refill>(address);

  const std::uint32_t handle = game_call<GameFn::rt_sos_start_sample>(
      sound_driver(), slot.first().address(), std::uint32_t{data_segment});
  slot_handle(n).set(static_cast<std::int32_t>(handle));
  // Set last, so the entry counts as sounding or looping only once the driver has been given its
  // data.
  entry.state().set(state);
}
