// The four voice slots through which sounding entries play. Each slot owns a
// 128 KB sample area of two 64 KB halves and two sample records, one per
// half: the driver plays one record while the game fills the other. The
// tables, areas and records lie in the sound layer's locked data block, which
// the driver's completion callback touches at interrupt time.
#pragma once

#include <cstdint>

#include "game/records/sound_entry.h"
#include "runtime/host/sos_sample_record.h"
#include "runtime/machine/guest_record.h"

// `SosSampleRecord` (116 bytes) as the game fills it for the driver's start
// and continue entries.
class SosSampleRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 116;
  // The in-use word of a record that holds nothing.
  static constexpr std::int32_t kFree = -1;
  using GuestRecord::GuestRecord;

  // Far pointer to the sample data; 0:0 while the record is not the one
  // the driver was last handed.
  constexpr GuestField<std::uint32_t> data_offset() const {
    return field<std::uint32_t>(kSampleDataOffset);
  }
  constexpr GuestField<std::uint16_t> data_selector() const {
    return field<std::uint16_t>(kSampleDataSelector);
  }
  // Bytes of data (half of the decoded bytes for an 8-bit driver).
  constexpr GuestField<std::uint32_t> length() const { return field<std::uint32_t>(kSampleLength); }
  // -1 for a looping sound, else 0.
  constexpr GuestField<std::int32_t> loop_count() const { return field<std::int32_t>(12); }
  // 2 for one channel, 3 for two.
  constexpr GuestField<std::uint32_t> channels() const {
    return field<std::uint32_t>(kSampleChannels);
  }
  constexpr GuestField<std::uint32_t> volume() const { return field<std::uint32_t>(kSampleVolume); }
  // The slot index while the record holds a half waiting or playing, else
  // kFree.
  constexpr GuestField<std::int32_t> in_use() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::uint32_t> callback_offset() const {
    return field<std::uint32_t>(kSampleCallback);
  }
  constexpr GuestField<std::uint16_t> callback_selector() const {
    return field<std::uint16_t>(32);
  }
  // Written 0 beside the callback.
  constexpr GuestField<std::uint32_t> callback_extra() const { return field<std::uint32_t>(36); }
  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(kSampleFlags); }
  constexpr GuestField<std::uint32_t> pan() const { return field<std::uint32_t>(kSamplePan); }
  // Written 0 beside the pan.
  constexpr GuestField<std::uint32_t> pan_extra() const { return field<std::uint32_t>(68); }
  // Non-zero: when the other record has nothing to play, the voice ends
  // with this one; 0: silence is queued to keep the voice going.
  constexpr GuestField<std::uint32_t> release_mark() const { return field<std::uint32_t>(108); }

  bool free() const { return in_use().get() == kFree; }
  // No longer waiting or playing: the driver is done with it.
  void release() const {
    data_selector().set(0);
    data_offset().set(0);
    in_use().set(kFree);
  }
  void point_at(std::uint32_t offset, std::uint16_t selector) const {
    data_selector().set(selector);
    data_offset().set(offset);
  }
};

// Bits of the sample flags that the game sets.
inline constexpr std::uint32_t kSampleStarted = 0x100;
inline constexpr std::uint32_t kSampleMissingChannels = 0x10;  // the driver reports none

class SoundVoiceSlot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 2 * SosSampleRecord::kBytes;
  using GuestRecord::GuestRecord;

  // Record 1 plays half 1, record 2 half 2.
  constexpr SosSampleRecord first() const { return record<SosSampleRecord>(0); }
  constexpr SosSampleRecord second() const { return record<SosSampleRecord>(SosSampleRecord::kBytes); }
};

inline constexpr std::uint32_t kVoiceSlotCount = 4;
inline constexpr std::uint32_t kHalfBytes = 0x10000;

// The driver's sample handle of each slot, -1 for none (4 dwords).
inline constexpr std::uint32_t kSlotHandles = 0x60EF14;
// The free slot indexes: a stack of 4 bytes and the count on it.
inline constexpr std::uint32_t kFreeSlotStack = 0x60EF24;
inline constexpr std::uint32_t kFreeSlotCount = 0x60EF28;
inline constexpr std::uint32_t kVoiceSlots = 0x60EF38;
inline constexpr std::uint32_t kSlotSampleAreas = 0x58EF14;
inline constexpr std::uint32_t kSampleAreaBytes = 2 * kHalfBytes;
// 256 bytes of silence (0x80 for an 8-bit driver, else 0).
inline constexpr std::uint32_t kSilenceBuffer = 0x60F2D8;
inline constexpr std::uint32_t kSilenceBytes = 256;
// Non-zero when a one-channel voice takes the pan below (from the game's data).
inline constexpr std::uint32_t kPanEnabled = 0x502F80;
// The pan of the next one-channel voice start; back to kDefaultVoicePan once
// a start took it.
inline constexpr std::uint32_t kNextVoicePan = 0x502F84;
inline constexpr std::uint32_t kDefaultVoicePan = 0x7FFF;

// The sound driver's handle and what it reported it can play.
inline constexpr std::uint32_t kSoundDriverHandle = 0x58EF10;
inline constexpr std::uint32_t kSoundCapabilities = 0x58EEA4;

class SosCapabilities : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> bits_per_sample() const { return field<std::uint32_t>(36); }
  constexpr GuestField<std::uint32_t> channels() const { return field<std::uint32_t>(40); }
};

inline constexpr SosCapabilities kDriverCapabilities{kSoundCapabilities};

inline std::uint32_t sound_driver() { return rd32(kSoundDriverHandle); }
// An 8-bit driver gets unsigned 8-bit samples and 0x80 silence.
inline bool eight_bit_driver() { return kDriverCapabilities.bits_per_sample().get() == 8; }

inline SoundVoiceSlot voice_slot(std::uint32_t n) {
  return SoundVoiceSlot(kVoiceSlots + n * SoundVoiceSlot::kBytes);
}
inline std::uint32_t slot_half(std::uint32_t n, std::uint32_t half) {
  return kSlotSampleAreas + n * kSampleAreaBytes + half * kHalfBytes;
}
inline GuestField<std::int32_t> slot_handle(std::uint32_t n) {
  return GuestField<std::int32_t>(kSlotHandles + 4 * n);
}

// Whether a voice slot plays the entry, and which.
inline bool has_voice_slot(SoundEntry entry) {
  return static_cast<std::uint32_t>(entry.voice().get()) < kVoiceSlotCount;
}
inline std::uint32_t voice_slot_of(SoundEntry entry) {
  return static_cast<std::uint32_t>(entry.voice().get());
}

// A background music entry loaded whole: the header, its own sample record,
// then the data.
inline constexpr std::uint32_t kMusicEntryHeaderBytes =
    SoundEntry::kHeaderBytes + SosSampleRecord::kBytes;

// Writes the record's channel code (2 for one channel, else 3), the entry's
// volume and the loop count (-1 looping, else 0); the sample flags for them:
// started, channels missing when the driver reports none, and looping.
std::uint32_t describe_sample(SoundEntry entry, SosSampleRecord record, bool looping);

// Takes a slot off the free stack (there must be one).
std::uint32_t take_free_slot();
// Stops the voice that plays `entry`, releases both records of its slot and
// puts the slot back on the free stack; the entry then has no voice.
void free_voice_slot(SoundEntry entry);

// Takes a free slot for the entry and starts its voice there in `new_state`
// (sounding or looping): both halves filled, record 1 handed to the driver.
// With every slot taken, the entries that no longer sound are stopped first;
// when still none is free the entry itself is stopped and nothing starts.
void sound_start_voice(std::uint32_t entry, std::uint32_t new_state);
