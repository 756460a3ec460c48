// Streamed sounds and the background music. A stream's entry holds a read
// buffer that the sound service refills from the resource while its voice
// plays. The music has one current track: short tracks are loaded whole and
// play from the entry's own sample record (never on the active list), long
// ones stream.
#pragma once

#include <cstdint>

#include "game/records/sound_entry.h"

// The current track: its name as `music_play` last got it (cut to fit), its
// loop flag, data start offset and volume argument, and its entry (0 for
// none).
inline constexpr std::uint32_t kMusicTrackName = 0x58EE7C;
inline constexpr std::uint32_t kMusicTrackNameBytes = 14;
inline constexpr std::uint32_t kMusicLoop = 0x58EE8A;  // byte
inline constexpr std::uint32_t kMusicDataStart = 0x58EE8C;
inline constexpr std::uint32_t kMusicVolumeArgument = 0x58EE90;
inline constexpr std::uint32_t kMusicEntry = 0x58EE94;

// Tracks up to this many bytes of samples (4-bit data counts decoded) are
// loaded whole.
inline constexpr std::uint64_t kWholeTrackLimit = 332000;

// Hands a whole-loaded track's sample record to the driver: the track starts
// again from its beginning.
void start_music_record(SoundEntry entry);

// Game functions (arguments and results as the guest sees them).

// A new entry streaming the named sound, queued and started by two passes of
// the sound service; 0 while effects are off or when it cannot be opened or
// allocated. `tag` is not used; `start` is where a loop starts again.
std::uint32_t sound_open_stream(std::uint32_t tag, std::uint32_t name, std::uint8_t loop,
                                std::int32_t start, std::int32_t volume);
// Makes the named sound the current track, unless it already sounds. The
// track is recorded even while music or effects are off; the old one is
// released, and the empty name leaves no track.
void music_play(std::uint32_t name, std::uint8_t loop, std::int32_t start, std::int32_t volume);
// 0 silences the current track (a whole-loaded one stays loaded), 1 plays the
// recorded track again; nothing while music is off.
void music_set_active(std::uint8_t active);
// Non-zero while music is on and the current track sounds.
std::uint32_t music_is_playing();
