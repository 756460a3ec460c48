// The made-up figures that the screens show of the crew: the portraits,
// which the location panel and the conversation box show (the player
// character's, the guide's, the narrator's, the lever's) and the hub's
// speaker, and the navigator as the conversation screen's speaker, standing
// behind the screen's console. Their frames are coded as the install's
// other drawn sprites are, with colour 13 transparent.
#pragma once

#include <cstdint>

#include "tests/support/bytes.h"

inline constexpr std::int32_t kPortraitWidth = 40, kPortraitHeight = 48;
// The coats that tell the portraits apart: the player character's blue,
// the guide's and the hub speaker's greens, the narrator's amber, the
// lever's red.
inline constexpr std::uint8_t kPlayerCoat = 58, kGuideCoat = 84, kHubSpeakerCoat = 76,
                              kNarratorCoat = 104, kLeverCoat = 150;
// A portrait's pixels, row after row: a head over the shoulders of a coat
// of colour `coat` (a darker stripe every fourth column), inside a frame.
Bytes portrait_pixels(std::uint8_t coat);
// The portrait in every sequence the screens start (0 to 2: the panel's,
// and the conversation box's quiet and talking ones), its bottom middle on
// the sprite's point.
Bytes portrait_sprite_file(std::uint8_t coat);
// The same, each sequence first putting the sprite's point at (x, y).
Bytes placed_portrait_sprite_file(std::uint8_t coat, std::int32_t x, std::int32_t y);

inline constexpr std::int32_t kSpeakerWidth = 40, kSpeakerHeight = 100;
// Where the speaker's script puts its point: the bottom middle of its frame,
// its lower part behind the console of the screen's backdrop.
inline constexpr std::int32_t kSpeakerX = 320, kSpeakerY = 372;
// The speaker's pixels, row after row.
Bytes navigator_speaker_pixels();
// The speaker in its four sequences, each putting it at its place.
Bytes navigator_speaker_sprite_file();
