// The voice samples of what was said: `dialogue_voice_name` makes the name of
// a spoken text's sample and keeps the last three names in a ring of 14-byte
// buffers, and `dialogue_play_voice` plays those three again.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The name of the voice sample of a text, in the name buffer of the game's
// globals, or 0 (no voice) when either voice value is -1. `letter` 0 names
// the samples of script lines and replies; code 254 names a participant's
// group of a voice field. The name also becomes the newest of the three kept.
std::uint32_t dialogue_voice_name(std::int32_t letter, std::int32_t speaker, std::int32_t code,
                                  std::int32_t value_1, std::int32_t value_2);
// Plays the kept samples again, oldest first, keeping the screen alive while
// each sounds; a key cuts the sounding one short. Empty names and names
// without a resource are passed over.
void dialogue_play_voice();
