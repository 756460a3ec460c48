/*
 * Carries sound entries through their life: a load builds one block of header and samples, a play
 * queues it for the sound service, and a stop or release takes its voice away. The state field
 * steers each path: music entries talk to the driver directly, while the others go through a voice
 * slot and the active list. What the operations share lies in guest memory, in the entry's header
 * and the list head, and not in C++ objects. An entry has to leave the active list before its
 * block is freed.
 */
#include "game/sound/sound_entries.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/small_routines.h"
#include "game/shell/source_debug_line.h"
#include "game/sound/music.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_loading.h"
#include "game/sound/voice_slots.h"

namespace {

// The debug lines of an operation handed the null entry.
constexpr SourceDebugLine kNullPlayed{0x4F1867, 0x4F1848, 0x4F1836, 709};
constexpr SourceDebugLine kNullStopped{0x4F18B7, 0x4F1896, 0x4F1884, 782};
// The game's data holds the same texts for the release.
constexpr SourceDebugLine kNullReleased{0x4F1867, 0x4F1848, 0x4F1836, 645};

// The whole 4-bit sound in `slot`, decoded into a new entry's data area
// (4 bytes out for each byte in); 0 when a block cannot be had or the read
// falls short, with nothing left allocated.
std::uint32_t load_decoded(std::int32_t slot, std::uint32_t name, std::uint32_t flags,
                           const SoundLoadFrame& locals) {
  // The size is worked out in 64 bits because four times a large resource can pass 32 bits:
  // 0x40000000 packed bytes would wrap to 0 and get a block for the header alone. The allocation
  // refuses such a size instead.
  const std::uint32_t entry =
      allocate_sound_block(SoundEntry::kHeaderBytes + 4 * std::uint64_t{locals.size()}, name);
  if (entry == 0) return 0;
  if (!read_decoded(slot, name, flags, locals, SoundEntry(entry).header_end())) {
    free_sound_block(entry);
    return 0;
  }
  return entry;
}

// The whole sound in `slot`, as its resource holds it, in a new entry's data
// area; 0 when the block cannot be had or the read falls short.
std::uint32_t load_plain(std::int32_t slot, std::uint32_t name, std::uint32_t size) {
  const std::uint32_t entry =
      allocate_sound_block(std::uint64_t{size} + SoundEntry::kHeaderBytes, name);
  if (entry == 0) return 0;
  if (!read_sound_bytes(slot, SoundEntry(entry).header_end(), size)) {
    free_sound_block(entry);
    return 0;
  }
  return entry;
}

// Voice and stream slot start at -1 for none. Length, capacity and unplayed all get the same size,
// and that equality is how queue_entry later knows an entry that holds its sound whole.
void fill_header(SoundEntry entry, std::uint32_t name, std::uint32_t flags, std::uint32_t size,
                 bool loop) {
  entry.voice().set(-1);
  entry.stream_slot().set(-1);
  entry.flags().set(flags);
  entry.length().set(static_cast<std::int32_t>(size));
  entry.consumed().set(0);
  entry.data_start().set(0);
  entry.state().set(loop ? SoundState::loaded_looping : SoundState::loaded);
  const auto volume = static_cast<std::int32_t>(rd32(kSoundVolume));
  // A voice sample starts at half the effects volume, so a setting of 100 gives 50. This is only
  // the initial value, since sound_play overwrites it with its own argument.
  entry.volume().set((flags & kSampleVoice) != 0 ? volume >> 1 : volume);
  entry.play_request_word().set(0);
  entry.capacity().set(static_cast<std::int32_t>(size));
  entry.unplayed().set(static_cast<std::int32_t>(size));
  entry.data_area().set(entry.header_end());
  entry.read_position().set(entry.header_end());
  copy_guest_text_bounded(entry.name(), name, SoundEntry::kNameBytes);
}

// Queues a loaded entry for the service to start: the whole data area is
// unplayed when the entry holds its sound whole, nothing when it streams.
void queue_entry(SoundEntry entry, SoundState queued) {
  entry.play_request_word().set(0);
  entry.state().set(queued);
  const std::int32_t length = entry.length().get();
  entry.unplayed().set(length == entry.capacity().get() ? length : 0);
  push_active_sound(entry);
}

// Queues an entry that is `loaded`; one that sounds is stopped first and so
// starts again from its beginning.
void queue_from(SoundEntry entry, SoundState loaded, SoundState queued) {
  // The stop also unlinks the entry, so the push in queue_entry does not put a sounding one on the
  // active list twice.
  if (entry.state().get() != loaded) {
    game_call<GameFn::sound_stop>(entry.address());
    entry.state().set(loaded);
  }
  queue_entry(entry, queued);
}

// The driver's handle of the voice that plays the entry; none without one.
bool voice_handle(SoundEntry entry, std::uint32_t& handle) {
  // A music entry keeps the driver's handle itself in its voice field; the others find theirs in
  // the handle table through their voice slot.
  if (entry.state().get() == SoundState::music) {
    handle = static_cast<std::uint32_t>(entry.voice().get());
    return true;
  }
  if (!has_voice_slot(entry)) return false;
  handle = static_cast<std::uint32_t>(slot_handle(voice_slot_of(entry)).get());
  return true;
}

}  // namespace

void push_active_sound(SoundEntry entry) {
  wr32(kActiveSounds, game_call<GameFn::list_push>(rd32(kActiveSounds), entry.address()));
}

// Stop and release call this without checking first whether the entry was ever pushed, as with one
// that is merely loaded.
void unlink_active_sound(SoundEntry entry) {
  wr32(kActiveSounds, game_call<GameFn::list_remove>(rd32(kActiveSounds), entry.address()));
}

std::uint8_t sample_flags_from_name(std::uint32_t name) {
  // Positions count from 1 at the end. In "GUNMXC" the last letter sets the 4-bit flag and the
  // third-last, 'M', the one-channel flag; a one-letter "c" has no third-last letter and sets only
  // the first.
  const std::string text = read_guest_text(name);
  const auto letter_from_end = [&text](std::size_t back) {
    return text.size() < back ? '\0'
                              : static_cast<char>(std::tolower(
                                    static_cast<unsigned char>(text[text.size() - back])));
  };
  std::uint8_t flags = 0;
  if (letter_from_end(1) == 'c') flags |= kSampleAdpcm;
  const char kind = letter_from_end(3);
  if (kind == 'm') flags |= kSampleOneChannel;
  if (kind == 'v') flags |= kSampleOneChannel | kSampleVoice;
  return flags;
}

std::uint32_t sound_load(std::uint32_t name, std::uint8_t decode, std::uint8_t loop) {
  if (!sound_effects_on()) return 0;
  const SoundLoadFrame locals;
  // The open also fills in the size word, so the size is read from the locals only once the slot
  // proves valid.
  const std::int32_t slot = static_cast<std::int32_t>(
      game_call<GameFn::resource_open>(name, locals.size_word()));
  if (slot < 0) return 0;
  std::uint32_t flags = game_call<GameFn::sample_flags_from_name>(name) & 0xFF;

  const bool decode_now = decode != 0 && (flags & kSampleAdpcm) != 0;
  const std::uint32_t entry = decode_now ? load_decoded(slot, name, flags, locals)
                                         : load_plain(slot, name, locals.size());
  // Closed before the result is looked at, so that a failed load leaves no resource open either.
  game_call<GameFn::resource_close>(slot);
  if (entry == 0) return 0;
  // Decoded here, the entry holds plain samples from now on.
  if (decode_now) flags &= ~kSampleAdpcm;
  // For 1000 packed bytes this is 4000. The product cannot wrap here, because load_decoded would
  // already have failed on a block that large.
  const std::uint32_t size = decode_now ? 4 * locals.size() : locals.size();
  fill_header(SoundEntry(entry), name, flags, size, loop != 0);
  return entry;
}

void sound_release(std::uint32_t address) {
  if (!sound_effects_on()) return;
  if (address == 0) {
    print_source_debug_line(kNullReleased);
    return;
  }
  const SoundEntry entry(address);
  // The sprite-sound slots hold plain addresses, so one that still named this entry would point
  // into freed memory.
  for (const std::uint32_t sprite_slot : kSpriteSoundSlots)
    if (rd32(sprite_slot) == address) wr32(sprite_slot, 0);
  if (entry.state().get() == SoundState::music) {
    game_call<GameFn::rt_sos_stop_sample>(sound_driver(), entry.voice().get());
    game_call<GameFn::unlock_data_region>(address, entry.length().get() + kMusicEntryHeaderBytes);
  } else if (has_voice_slot(entry)) {
    free_voice_slot(entry);
  }
  // Unlinking and closing the stream both come before the free, as the list holds the entry's
  // address and the stream slot is read from its header.
  unlink_active_sound(entry);
  if (entry.streamed()) game_call<GameFn::resource_close>(entry.stream_slot().get());
  free_sound_block(address);
}

// The result is a guest address inside the entry, so it is good only until the entry is released.
std::uint32_t sound_entry_name(std::uint32_t entry) { return SoundEntry(entry).name(); }

void sound_play(std::uint32_t address, std::uint32_t volume) {
  if (!sound_effects_on()) return;
  if (address == 0) {
    print_source_debug_line(kNullPlayed);
    return;
  }
  const SoundEntry entry(address);
  entry.volume().set(static_cast<std::int32_t>(volume));
  switch (entry.state().get()) {
    case SoundState::loaded:
    case SoundState::sounding:
      queue_from(entry, SoundState::loaded, SoundState::queued);
      break;
    case SoundState::loaded_looping:
    case SoundState::looping:
      queue_from(entry, SoundState::loaded_looping, SoundState::queued_looping);
      break;
    case SoundState::music:
      start_music_record(entry);
      break;
    default:  // queued already, idle, or a state no operation knows
      break;
  }
  // A stream goes back to its data start before the service runs, since the service is what
  // refills the read buffer from the resource.
  if (entry.streamed())
    game_call<GameFn::resource_seek>(entry.stream_slot().get(), entry.data_start().get(), 0u);
  game_call<GameFn::sound_service>();
}

void sound_stop(std::uint32_t address) {
  if (!sound_effects_on()) return;
  if (address == 0) {
    print_source_debug_line(kNullStopped);
    return;
  }
  const SoundEntry entry(address);
  const SoundState state = entry.state().get();
  if (state == SoundState::music) {
    game_call<GameFn::rt_sos_stop_sample>(sound_driver(), entry.voice().get());
    // The state stays music, so a later sound_play starts the record again instead of queueing the
    // entry.
    entry.voice().set(-1);
  } else {
    if (has_voice_slot(entry)) free_voice_slot(entry);
    // These range tests rely on the numeric order of SoundState. Each range falls back to its own
    // loaded state, which keeps the loop choice, and a state outside both is left alone.
    if (state >= SoundState::loaded && state <= SoundState::queued)
      entry.state().set(SoundState::loaded);
    else if (state >= SoundState::loaded_looping && state <= SoundState::queued_looping)
      entry.state().set(SoundState::loaded_looping);
  }
  unlink_active_sound(entry);
}

std::uint32_t sound_is_playing(std::uint32_t address) {
  if (!sound_effects_on() || address == 0) return 0;
  const SoundEntry entry(address);
  std::uint32_t handle = 0;
  if (!voice_handle(entry, handle)) return 0;
  const std::uint32_t driver = sound_driver();
  if (game_call<GameFn::rt_sos_sample_done>(driver, handle) != 0) return 0;
  // Only a sound that plays once is checked against its length; a looping or music entry counts as
  // playing until the driver reports it done.
  if (entry.state().get() != SoundState::sounding) return 1;
  const auto position =
      static_cast<std::int32_t>(game_call<GameFn::rt_sos_get_sample_position>(driver, handle));
  // Packed data is measured by its decoded size: 1000 bytes of it end at position 4000.
  const std::int32_t length =
      entry.has_flag(kSampleAdpcm) ? entry.length().get() * 4 : entry.length().get();
  if (position >= length) game_call<GameFn::sound_stop>(address);
  return 1;
}

std::uint32_t sound_set_volume(std::uint32_t address, std::uint32_t volume) {
  if (!sound_effects_on()) return 0;
  // Larger values are held at 0xFFFF, so 0x12000 becomes 0xFFFF; this applies to the pan below as
  // well.
  const std::uint32_t value = std::min<std::uint32_t>(volume, 0xFFFF);
  if (address == 0) {
    wr32(kNextVoicePan, value);
    return 0;
  }
  std::uint32_t handle = 0;
  if (!voice_handle(SoundEntry(address), handle)) return 0;
  return game_call<GameFn::rt_sos_set_sample_volume>(sound_driver(), handle, value);
}
