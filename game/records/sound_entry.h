// `SoundEntry`: one sound the game plays, a 136-byte header in guest memory
// followed by its data area (the whole sample, or the read buffer of a
// stream), and the settings and lists of the sound layer that entries live
// in.
#pragma once

#include <cstdint>

#include "game/records/adpcm_state.h"
#include "runtime/machine/guest_record.h"

// The state of an entry (its byte +92).
enum class SoundState : std::uint8_t {
  idle = 0,            // set by no operation
  loaded = 1,          // not sounding
  sounding = 2,        // started from `queued`
  queued = 3,          // waiting for the service to start its voice
  loaded_looping = 4,  // not sounding
  looping = 5,         // started from `queued_looping`
  queued_looping = 6,
  music = 7,  // background music loaded whole, playing its own sample record
};

// Sample flags taken from the sound's name (entry +88).
inline constexpr std::uint32_t kSampleAdpcm = 0x1;      // 4-bit data
inline constexpr std::uint32_t kSampleOneChannel = 0x2;
inline constexpr std::uint32_t kSampleVoice = 0x4;      // plays at half the volume

// What the two-channel decoder is handed for its second channel: the first
// channel's predictor, step and step index.
inline constexpr std::uint32_t kCopiedChannelStateBytes = 12;

class SoundEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 136;
  static constexpr std::uint32_t kNameBytes = 16;
  static constexpr std::uint32_t kDecoderStatesBytes = 2 * AdpcmState::kBytes;
  using GuestRecord::GuestRecord;

  // The voice slot 0..3 while a voice plays it, -1 for none; in the `music`
  // state the driver's sample handle.
  constexpr GuestField<std::int32_t> voice() const { return field<std::int32_t>(0); }
  // The decoder state of data decoded while it plays, and the copy taken at
  // the voice's start that a looping sound goes back to.
  constexpr AdpcmState decoder_state() const { return record<AdpcmState>(4); }
  constexpr AdpcmState saved_decoder_state() const {
    return record<AdpcmState>(36);
  }
  // Resource stream slot of a streamed entry, -1 for one held whole.
  constexpr GuestField<std::int32_t> stream_slot() const { return field<std::int32_t>(68); }
  // Bytes of the sound's data, and how many of them are consumed.
  constexpr GuestField<std::int32_t> length() const { return field<std::int32_t>(72); }
  constexpr GuestField<std::int32_t> consumed() const { return field<std::int32_t>(76); }
  // Stream offset where the sample data begins: the restart point of a loop.
  constexpr GuestField<std::int32_t> data_start() const { return field<std::int32_t>(80); }
  // 0 to 0x7FFF.
  constexpr GuestField<std::int32_t> volume() const { return field<std::int32_t>(84); }
  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(88); }
  constexpr GuestField<SoundState> state() const { return field<SoundState>(92); }
  // Bytes the data area holds, and how many of them are not played yet.
  constexpr GuestField<std::int32_t> capacity() const { return field<std::int32_t>(96); }
  constexpr GuestField<std::int32_t> unplayed() const { return field<std::int32_t>(100); }
  // Cleared at load and at every play request.
  constexpr GuestField<std::uint32_t> play_request_word() const {
    return field<std::uint32_t>(104);
  }
  // Guest address of the next unplayed byte, and of the data area.
  constexpr GuestField<std::uint32_t> read_position() const { return field<std::uint32_t>(112); }
  constexpr GuestField<std::uint32_t> data_area() const { return field<std::uint32_t>(116); }
  std::uint32_t name() const { return address() + 120; }
  std::uint32_t header_end() const { return address() + kHeaderBytes; }

  bool has_flag(std::uint32_t flag) const { return (flags().get() & flag) != 0; }
  bool streamed() const { return stream_slot().get() != -1; }
};

// Sound settings of the game.
inline constexpr std::uint32_t kSoundEffectsOn = 0x589558;  // byte
inline constexpr std::uint32_t kMusicSwitch = 0x589559;         // byte
// 0 to 0x7FFF, beside the effects volume of the shell.
inline constexpr std::uint32_t kMusicVolumeSetting = 0x502AC0;

// The entries that the service starts and refills: a `ListNode` list, and
// the flag that keeps the service from walking it twice at once.
inline constexpr std::uint32_t kActiveSounds = 0x58EE78;
inline constexpr std::uint32_t kSoundServiceBusy = 0x58EE74;

// The entries last started by the two sprite-sound slots, 0 when free.
inline constexpr std::uint32_t kSpriteSoundSlots[] = {0x58EE98, 0x58EE9C};

inline bool sound_effects_on() { return rd8(kSoundEffectsOn) != 0; }
inline bool music_on() { return rd8(kMusicSwitch) != 0; }

// Puts the entry at the head of the active list, or takes it off.
void push_active_sound(SoundEntry entry);
void unlink_active_sound(SoundEntry entry);
