// The music of the locations and the game's background service. Arriving at
// a location plays a clip drawn at random from the location's clips once;
// then the location's own track, chosen by the location number and the
// current scene, starts and repeats. The background service, which the
// dialog loop and the long loops of the game run once per pass, keeps the
// sounds going and starts the location's track again whenever no track
// sounds.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Flag bytes of the location screen's state block.
struct LocationMusicFlags {
  // The location's track starts as soon as no track sounds.
  static constexpr GuestField<std::uint8_t> pending{0x60FD85};
  // `play_location_music` has run since the flags were cleared.
  static constexpr GuestField<std::uint8_t> started{0x60FD86};
  // An arrival clip was started; the pending flag is not raised yet.
  static constexpr GuestField<std::uint8_t> arrival_playing{0x60FD87};
};

// Game functions (arguments and results as the guest sees them).

// Plays a clip drawn with `rand` from the location's clip range once. A
// location number outside 1 to 7 ends the game.
void play_location_arrival_music();
// Raises the started flag and plays the track of the current location and
// scene; locations outside 2 to 7 have none.
void play_location_music();
// Clears the pending flag and plays the location's track.
void start_location_music();
// The location screen's step of the music, once per pass: an arrival clip
// makes the track pending, a pending track starts once the clip has ended;
// then the background service.
void location_music_schedule();
// Bit 0: the sound service, and the location's track started again when no
// track sounds and music is on. Bit 1: one pass of the dialog loop without
// input. Draws no random number.
void service_sound_and_ui(std::uint32_t flags);

// The cases of `play_location_music`, one for each location from 2 to 7,
// and the cases of location 5 by the scene; each reads the current location.
void location_track_case_2();
void location_track_case_3();
void location_track_case_4();
void location_track_case_5();
void location_track_case_6();
void location_track_case_7();
void location_5_track_case_1();
void location_5_track_case_2();
void location_5_track_case_3();
void location_5_track_case_4();
void location_5_track_case_5();
void location_5_track_case_6();
void location_5_track_case_7();
