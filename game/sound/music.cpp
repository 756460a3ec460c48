#include "game/sound/music.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/sound/sound_loading.h"
#include "game/sound/voice_slots.h"

namespace {

// A stream's read buffer holds the whole sound up to this size, else this
// many bytes.
constexpr std::uint32_t kStreamWholeLimit = 0x7FFF;
constexpr std::uint32_t kSoundStreamBufferBytes = 0x8000;
// A music stream's buffer holds up to this many bytes.
constexpr std::uint32_t kMusicBufferBytes = 0x10000;

// The source line the music hands `sound_open_stream` as its tag.
constexpr std::uint32_t kMusicStreamTag = 601;
constexpr std::int32_t kMusicFullScale = 0x7FFF;
// Written to the in-use word of a whole-loaded track's record.
constexpr std::int32_t kMusicRecordMark = 20;

SoundEntry current_track() { return SoundEntry(rd32(kMusicEntry)); }
void set_current_track(std::uint32_t entry) { wr32(kMusicEntry, entry); }

// The track's volume argument scaled by the music volume setting.
std::int32_t effective_music_volume(std::int32_t volume) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(volume) *
                                   rd32(kMusicVolumeSetting)) /
         kMusicFullScale;
}

// What a streamed entry is made from: the open stream, its buffer's
// capacity, and how the sound plays.
struct StreamRequest {
  std::int32_t slot;
  std::uint32_t size, capacity, name, flags;
  bool loop;
  std::int32_t start, volume;
};

// The header of a streamed entry, queued for the service to start.
void fill_stream_header(SoundEntry entry, const StreamRequest& request) {
  entry.voice().set(-1);
  entry.stream_slot().set(request.slot);
  entry.length().set(static_cast<std::int32_t>(request.size));
  entry.consumed().set(0);
  entry.state().set(request.loop ? SoundState::queued_looping : SoundState::queued);
  entry.flags().set(request.flags);
  entry.play_request_word().set(0);
  entry.unplayed().set(0);
  entry.capacity().set(static_cast<std::int32_t>(request.capacity));
  entry.volume().set(request.volume);
  entry.data_area().set(entry.header_end());
  entry.read_position().set(entry.header_end());
  copy_guest_text_bounded(entry.name(), request.name, SoundEntry::kNameBytes);
  entry.data_start().set(request.start);
}

// A new streamed entry on the active list, and the service run `passes`
// times; 0 (the stream closed) when it cannot be allocated.
std::uint32_t open_stream_entry(const StreamRequest& request, int passes) {
  const std::uint32_t entry = allocate_sound_block(
      std::uint64_t{request.capacity} + SoundEntry::kHeaderBytes, request.name);
  if (entry == 0) {
    game_call<GameFn::resource_close>(request.slot);
    return 0;
  }
  fill_stream_header(SoundEntry(entry), request);
  push_active_sound(SoundEntry(entry));
  for (int i = 0; i < passes; ++i) game_call<GameFn::sound_service>();
  return entry;
}

std::uint32_t flags_from_name(std::uint32_t name) {
  return game_call<GameFn::sample_flags_from_name>(name) & 0xFF;
}

// The sample record of a whole-loaded track: the data behind it, played
// once or looping in the mixer (the record has no completion callback).
void prepare_music_record(SoundEntry entry, std::uint64_t bytes, bool loop) {
  const SosSampleRecord record(entry.header_end());
  std::memset(guest_ptr(record.address()), 0, SosSampleRecord::kBytes);
  record.flags().set(describe_sample(entry, record, loop));
  record.in_use().set(kMusicRecordMark);
  record.point_at(entry.data_area().get(), g_cpu.ds);
  const auto length = static_cast<std::uint32_t>(bytes);
  record.length().set(eight_bit_driver() ? length / 2 : length);
}

// The named track, `bytes` of samples, loaded whole from the open `slot`
// and started; 0 (nothing left allocated, the stream closed) when a block
// cannot be had or the data cannot be read.
std::uint32_t load_whole_track(std::int32_t slot, std::uint32_t name, std::uint32_t flags,
                               const SoundLoadFrame& locals, std::uint64_t bytes, bool loop,
                               std::int32_t start, std::int32_t volume) {
  const std::uint64_t block_bytes = bytes + kMusicEntryHeaderBytes;
  const std::uint32_t address = allocate_sound_block(block_bytes, name);
  if (address == 0) {
    game_call<GameFn::resource_close>(slot);
    return 0;
  }
  const SoundEntry entry(address);
  const std::uint32_t data = address + kMusicEntryHeaderBytes;
  const bool read = (flags & kSampleAdpcm) != 0
                        ? read_decoded(slot, name, flags, locals, data)
                        : read_sound_bytes(slot, data, locals.size());
  if (!read) {
    free_sound_block(address);
    game_call<GameFn::resource_close>(slot);
    return 0;
  }
  entry.volume().set(volume);
  entry.voice().set(-1);
  entry.stream_slot().set(-1);
  entry.length().set(static_cast<std::int32_t>(bytes));
  entry.consumed().set(static_cast<std::int32_t>(bytes));
  entry.flags().set(flags);
  entry.state().set(SoundState::music);
  entry.play_request_word().set(0);
  entry.unplayed().set(0);
  entry.capacity().set(static_cast<std::int32_t>(bytes));
  entry.data_area().set(data);
  entry.read_position().set(data);
  copy_guest_text_bounded(entry.name(), name, SoundEntry::kNameBytes);
  entry.data_start().set(start);
  game_call<GameFn::lock_data_region>(address, static_cast<std::uint32_t>(block_bytes));
  game_call<GameFn::resource_close>(slot);
  prepare_music_record(entry, bytes, loop);
  start_music_record(entry);
  return address;
}

// Opens the named track as its size says: loaded whole or streamed. 0 when
// it cannot be opened, allocated or read.
std::uint32_t open_track(std::uint32_t name, bool loop, std::int32_t start,
                         std::int32_t volume) {
  const SoundLoadFrame locals;
  const auto slot =
      static_cast<std::int32_t>(game_call<GameFn::resource_open>(name, locals.size_word()));
  if (slot < 0) return 0;
  const std::uint32_t flags = flags_from_name(name);
  const std::uint32_t size = locals.size();
  const std::uint64_t bytes = (flags & kSampleAdpcm) != 0 ? 4 * std::uint64_t{size} : size;
  const std::int32_t effective = effective_music_volume(volume);
  if (bytes <= kWholeTrackLimit)
    return load_whole_track(slot, name, flags, locals, bytes, loop, start, effective);
  const std::uint32_t capacity = size < kMusicBufferBytes ? size : kMusicBufferBytes;
  return open_stream_entry({slot, size, capacity, name, flags, loop, start, effective}, 1);
}

// The recorded track opened as a stream again.
void reopen_track_stream(std::int32_t volume) {
  set_current_track(game_call<GameFn::sound_open_stream>(
      kMusicStreamTag, kMusicTrackName, std::uint32_t{rd8(kMusicLoop)},
      rd32(kMusicDataStart), volume));
}

void resume_track() {
  if (rd8(kMusicTrackName) == 0) return;
  const std::int32_t volume =
      effective_music_volume(static_cast<std::int32_t>(rd32(kMusicVolumeArgument)));
  const SoundEntry track = current_track();
  if (track.address() != 0 && track.state().get() == SoundState::music) {
    const SosSampleRecord record(track.header_end());
    record.flags().set(record.flags().get() | kSampleStarted);
    record.volume().set(static_cast<std::uint32_t>(volume));
    start_music_record(track);
    return;
  }
  if (track.address() != 0) game_call<GameFn::sound_release>(track.address());
  reopen_track_stream(volume);
}

void silence_track() {
  const SoundEntry track = current_track();
  if (track.address() == 0) return;
  if (track.state().get() == SoundState::music) {
    game_call<GameFn::sound_stop>(track.address());
    track.voice().set(-1);
    return;
  }
  game_call<GameFn::sound_release>(track.address());
  set_current_track(0);
}

}  // namespace

void start_music_record(SoundEntry entry) {
  const std::uint32_t handle = game_call<GameFn::rt_sos_start_sample>(
      sound_driver(), entry.header_end(), std::uint32_t{g_cpu.ds});
  entry.voice().set(static_cast<std::int32_t>(handle));
}

std::uint32_t sound_open_stream(std::uint32_t /*tag*/, std::uint32_t name, std::uint8_t loop,
                                std::int32_t start, std::int32_t volume) {
  if (!sound_effects_on()) return 0;
  const SoundLoadFrame locals;
  const auto slot =
      static_cast<std::int32_t>(game_call<GameFn::resource_open>(name, locals.size_word()));
  if (slot < 0) return 0;
  const std::uint32_t size = locals.size();
  const std::uint32_t capacity = size <= kStreamWholeLimit ? size : kSoundStreamBufferBytes;
  return open_stream_entry(
      {slot, size, capacity, name, flags_from_name(name), loop != 0, start, volume}, 2);
}

void music_play(std::uint32_t name, std::uint8_t loop, std::int32_t start, std::int32_t volume) {
  if (static_cast<std::int32_t>(game_call<GameFn::strcmp>(kMusicTrackName, name)) == 0 &&
      game_call<GameFn::music_is_playing>() != 0)
    return;
  copy_guest_text_bounded(kMusicTrackName, name, kMusicTrackNameBytes);
  wr8(kMusicLoop, loop);
  wr32(kMusicDataStart, static_cast<std::uint32_t>(start));
  wr32(kMusicVolumeArgument, static_cast<std::uint32_t>(volume));
  // The old track goes first: the empty name stops the music.
  if (current_track().address() != 0) {
    game_call<GameFn::sound_release>(current_track().address());
    set_current_track(0);
  }
  if (rd8(name) == 0 || !music_on() || !sound_effects_on()) return;
  set_current_track(open_track(name, loop != 0, start, volume));
}

void music_set_active(std::uint8_t active) {
  if (!music_on()) return;
  if (active == 1) resume_track();
  if (active == 0) silence_track();
}

std::uint32_t music_is_playing() {
  if (!music_on() || current_track().address() == 0) return 0;
  return game_call<GameFn::sound_is_playing>(current_track().address());
}
