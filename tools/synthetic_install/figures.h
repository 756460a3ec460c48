// The made-up figures that the screens show of the crew: the player
// character's portrait, which the location panel and the conversation box
// show, and the navigator as the conversation screen's speaker, standing
// behind the screen's console. Their frames are coded as the install's
// other drawn sprites are, with colour 13 transparent.
#pragma once

#include <cstdint>

#include "tests/support/bytes.h"

inline constexpr std::int32_t kPortraitWidth = 40, kPortraitHeight = 48;
// The portrait's pixels, row after row.
Bytes player_portrait_pixels();
// The portrait in every sequence the screens start (0 to 2: the panel's,
// and the conversation box's quiet and talking ones), its bottom middle on
// the sprite's point.
Bytes player_portrait_sprite_file();

inline constexpr std::int32_t kSpeakerWidth = 40, kSpeakerHeight = 100;
// Where the speaker's script puts its point: the bottom middle of its frame,
// its lower part behind the console of the screen's backdrop.
inline constexpr std::int32_t kSpeakerX = 320, kSpeakerY = 372;
// The speaker's pixels, row after row.
Bytes navigator_speaker_pixels();
// The speaker in its four sequences, each putting it at its place.
Bytes navigator_speaker_sprite_file();
