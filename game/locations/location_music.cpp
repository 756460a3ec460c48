/*
 * Picks music by location number and scene and decides when it starts. An arrival clip raises
 * `arrival_playing`; `location_music_schedule` turns that into `pending`, and once nothing plays
 * and music is on, `start_location_music` clears `pending` and runs `play_location_music`, which
 * raises `started` and goes through a jump table to the location's case. `service_sound_and_ui`
 * restarts the track on the same silence test without looking at the flags. Table indexes are
 * unsigned and zero-based, so a number below the range wraps and fails the same bounds check as
 * one above it.
 */
#include "game/locations/location_music.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/shell/fatal_end.h"
#include "game/shell/guest_format.h"
#include "game/records/sound_entry.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

using Flags = LocationMusicFlags;


constexpr std::uint32_t kSoundAndMusic = 0x01;
constexpr std::uint32_t kDialogPass = 0x02;
constexpr std::uint32_t kDialogPassWithoutInput = 0;

// The arrival clips of locations 1 to 7: a format of the clip's resource name
// with one integer conversion, the first and the last clip number.
constexpr std::uint32_t kArrivalClips = 0x5597E4;
constexpr std::uint32_t kArrivalClipBytes = 12;
constexpr std::uint32_t kArrivalClipFormat = 0;
constexpr std::uint32_t kArrivalClipFirst = 4;
constexpr std::uint32_t kArrivalClipLast = 8;
constexpr std::uint32_t kArrivalLocations = 7;
constexpr std::uint32_t kNoArrivalClipsMessage = 0x4F42DA;
constexpr std::uint32_t kNoArrivalClipsExitCode = 1;
constexpr std::uint32_t kClipNameBytes = 80;
constexpr std::uint32_t kPlayOnce = 0;
constexpr std::uint32_t kClipValue = 0;
constexpr std::uint32_t kClipLevel = 0x3FFF;

constexpr std::uint32_t kRepeat = 1;

// The game's jump tables: the case of each location from 2 to 7, and the
// case of location 5 for each scene from 1 to 8.
constexpr std::uint32_t kTrackCases = 0x43BB4C;
// Location 1 has arrival clips but no track, so this table starts one location later than the clip
// table.
constexpr std::uint32_t kFirstTrackLocation = 2;
constexpr std::uint32_t kTrackLocations = 6;
constexpr std::uint32_t kLocation5Cases = 0x43B9C8;
constexpr std::uint32_t kLocation5CaseScenes = 8;

// The object whose flag 0x20 changes the track of location 4 in scene 6.
constexpr std::int32_t kLocation4Object = 0x40603;
constexpr std::uint8_t kLocation4ObjectFlag = 0x20;

// A track: the guest address of its resource name, the value `music_play`
// takes with it and its level.
struct Track {
  std::uint32_t name, value, level;
};

void play_track(const Track& track) {
  game_call<GameFn::music_play>(track.name, kRepeat, track.value, track.level);
}

// The current scene, which picks a location's track. Compared unsigned: the
// values from 0x80000000 on are as any other.
std::uint32_t current_scene() { return rd32(current_location() + kLocationScene); }

// Scene 12 shares the track of scenes 8 to 10, while 11 between them has its own; scene 0 and
// those above 12 take the default.
Track location_2_track(std::uint32_t scene) {
  switch (scene) {
    case 1:
    case 2: return {0x4F42EA, 0xAB40, 0x1FFF};
    case 3: return {0x4F42F6, 0xAE80, 0x1999};
    case 4:
    case 5:
    case 6:
    case 7: return {0x4F4302, 0xCBC0, 0x1FFF};
    case 8:
    case 9:
    case 10:
    case 12: return {0x4F430E, 0xA1C0, 0x1999};
    case 11: return {0x4F431A, 0xAB40, 0x1999};
    default: return {0x4F4326, 0xAB40, 0x1999};
  }
}

// The default has the same value and level as scenes 1, 2, 5 and 9 but names another resource, so
// the two cannot be merged.
Track location_3_track(std::uint32_t scene) {
  constexpr std::uint32_t kLevel = 0x3000;
  switch (scene) {
    case 1:
    case 2:
    case 5:
    case 9: return {0x4F4332, 0x1B1EE, kLevel};
    case 3:
    case 10: return {0x4F433F, 0x548E, kLevel};
    case 4: return {0x4F434B, 0x5B9C, kLevel};
    case 6: return {0x4F4356, 0x8B82, kLevel};
    case 7: return {0x4F4363, 0x5C08, kLevel};
    case 8: return {0x4F4370, 0x419C, kLevel};
    case 16: return {0x4F437D, 0xAD80, kLevel};
    default: return {0x4F438A, 0x1B1EE, kLevel};
  }
}

// Scene 6 of location 4 has two tracks; without the object it takes the
// second.
Track location_4_scene_6_track() {
  constexpr std::uint32_t kLevel = 0x3FFF;
  const std::uint32_t object = game_call<GameFn::object_resolve>(kLocation4Object);
  // The test for 0 comes first because the flag byte is read relative to the object's address.
  if (object != 0 && (rd8(object + kObjectFlags) & kLocation4ObjectFlag) != 0) {
    return {0x4F43A4, 0x5A00, kLevel};
  }
  return {0x4F43B1, 0x4EBC, kLevel};
}

Track location_4_track(std::uint32_t scene) {
  constexpr std::uint32_t kLevel = 0x3FFF;
  switch (scene) {
    case 2:
    case 3:
    case 4: return {0x4F4397, 0x3160, kLevel};
    case 6: return location_4_scene_6_track();
    case 1:
    case 5:
    case 10:
    case 11: return {0x4F43BD, 0x4E9C, kLevel};
    default: return {0x4F43CA, 0x4896, kLevel};
  }
}

Track location_6_track(std::uint32_t scene) {
  constexpr std::uint32_t kLevel = 0x2FFF;
  switch (scene) {
    case 1: return {0x4F4437, 0x4C00, kLevel};
    case 2: return {0x4F4443, 0x6C32, kLevel};
    case 6: return {0x4F444F, 0x7A40, kLevel};
    case 9: return {0x4F445B, 0x62C0, kLevel};
    case 12: return {0x4F4467, 0x5C80, kLevel};
    default: return {0x4F4473, 0x162B0, kLevel};
  }
}

constexpr std::uint32_t kLocation5Level = 0x1FFF;

// Only the low byte of the result counts as the answer. With music switched off this stays false,
// so no caller starts a track however long the silence lasts.
bool silent_with_music_on() {
  return (game_call<GameFn::music_is_playing>() & 0xFF) == 0 && music_on();
}

}  // namespace

void location_track_case_2() { play_track(location_2_track(current_scene())); }
void location_track_case_3() { play_track(location_3_track(current_scene())); }
void location_track_case_4() { play_track(location_4_track(current_scene())); }

void location_track_case_5() {
  // Scene 1 reads entry 0 and scene 8 entry 7. Scene 0 wraps to 0xFFFFFFFF and, like scene 9 and
  // above, fails the check and gets the fallback track.
  const std::uint32_t index = current_scene() - 1;
  if (index >= kLocation5CaseScenes) {
    play_track({0x4F442B, 0x13388, kLocation5Level});
    return;
  }
  guest_switch(rd32(kLocation5Cases + 4 * index), guest_case(0x43B8AE, &location_5_track_case_1),
               guest_case(0x43B8D1, &location_5_track_case_2),
               guest_case(0x43B8F4, &location_5_track_case_3),
               guest_case(0x43B917, &location_5_track_case_4),
               guest_case(0x43B93A, &location_5_track_case_5),
               guest_case(0x43B95D, &location_5_track_case_6),
               guest_case(0x43B980, &location_5_track_case_7));
}

void location_5_track_case_1() { play_track({0x4F43D7, 0xA7C0, kLocation5Level}); }
void location_5_track_case_2() { play_track({0x4F43E3, 0xEB80, kLocation5Level}); }
void location_5_track_case_3() { play_track({0x4F43EF, 0xB778, kLocation5Level}); }
void location_5_track_case_4() { play_track({0x4F43FB, 0x9A00, kLocation5Level}); }
void location_5_track_case_5() { play_track({0x4F4407, 0xB0C0, kLocation5Level}); }
void location_5_track_case_6() { play_track({0x4F4413, 0xB980, kLocation5Level}); }
void location_5_track_case_7() { play_track({0x4F441F, 0x13388, kLocation5Level}); }

void location_track_case_6() { play_track(location_6_track(current_scene())); }
// Location 7 has one track for all its scenes, so the scene is not read.
void location_track_case_7() { play_track({0x4F447F, 0x162B0, 0x3FFF}); }

void play_location_arrival_music() {
  const auto index = static_cast<std::uint32_t>(rds32(current_location() + kLocationNumber)) - 1;
  // Control must not come back from the fatal error, since the index would then reach past the
  // seven entries.
  if (index >= kArrivalLocations) {
    call_fatal_error(GameFn::play_location_arrival_music, kNoArrivalClipsExitCode,
                     kNoArrivalClipsMessage);
  }
  const std::uint32_t entry = kArrivalClips + index * kArrivalClipBytes;
  const std::int32_t first = rds32(entry + kArrivalClipFirst);
  const std::int32_t last = rds32(entry + kArrivalClipLast);
  // A range that holds no clip counts as the first clip alone.
  const std::int64_t count = std::max<std::int64_t>(1, std::int64_t{last} - first + 1);
  // Drawn even when the range holds a single clip, so each arrival that gets this far takes one
  // number from the game's random sequence.
  const auto drawn = static_cast<std::int32_t>(game_call<GameFn::rand>());
  // With first 3, last 5 and 7 drawn, the count is 3 and the clip is 3 + 7 % 3 = 4. The 64-bit
  // count keeps last - first from overflowing.
  const auto clip = static_cast<std::int32_t>(first + drawn % count);

  const GuestFrame name(kClipNameBytes);
  format_guest_words_into(name.address(), kClipNameBytes, rd32(entry + kArrivalClipFormat), clip);
  game_call<GameFn::music_play>(name.address(), kPlayOnce, kClipValue, kClipLevel);
  Flags::arrival_playing.set(1);
}

void play_location_music() {
  // Raised before the range check, so location 1, which has no track, counts as started too, and
  // the schedule no longer turns an arrival clip into a pending track.
  Flags::started.set(1);
  const std::uint32_t index =
      static_cast<std::uint32_t>(rds32(current_location() + kLocationNumber)) - kFirstTrackLocation;
  if (index >= kTrackLocations) return;
  guest_switch(
      rd32(kTrackCases + 4 * index), guest_case(0x43B4B4, &location_track_case_2),
      guest_case(0x43B5D5, &location_track_case_3), guest_case(0x43B770, &location_track_case_4),
      guest_case(0x43B8A3, &location_track_case_5), guest_case(0x43BA02, &location_track_case_6),
      guest_case(0x43BB27, &location_track_case_7));
}

void start_location_music() {
  // Whichever caller starts the track, the pending request is used up here, so the schedule does
  // not start it a second time.
  Flags::pending.set(0);
  game_call<GameFn::play_location_music>();
}

void location_music_schedule() {
  // Clearing `arrival_playing` and raising `pending` keeps this branch shut on the next pass,
  // which can then test for silence instead.
  if (Flags::pending.get() == 0 && Flags::started.get() == 0 && Flags::arrival_playing.get() != 0) {
    Flags::pending.set(1);
    Flags::arrival_playing.set(0);
  } else if (silent_with_music_on() && Flags::pending.get() != 0) {
    game_call<GameFn::start_location_music>();
  }
  // Runs after either branch, and with the sound bit alone, so the schedule asks for no dialog
  // pass. When this pass has just raised `pending` and nothing sounds, the track already starts in
  // here.
  game_call<GameFn::service_sound_and_ui>(kSoundAndMusic);
}

void service_sound_and_ui(std::uint32_t flags) {
  // The bits are tested independently: 3 does both steps, sound first, and 0 does nothing.
  if ((flags & kSoundAndMusic) != 0) {
    game_call<GameFn::sound_service>();
    if (silent_with_music_on()) game_call<GameFn::start_location_music>();
  }
  if ((flags & kDialogPass) != 0) {
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kDialogPassWithoutInput);
  }
}
