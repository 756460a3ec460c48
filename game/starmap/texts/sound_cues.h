// Sound cues of the world module, played to their end; two of them may then
// roll over the categories of the player's ship systems and set the level of
// each category the roll hits.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

void play_cue_and_wait_a();
void play_cue_and_wait_b();
// The cue, then with byte +35 of `record` 0 and byte +36 not 0 a roll.
void play_cue_roll_systems_d(std::uint32_t record);
void play_cue_roll_systems_e(std::uint32_t record);
// For categories 1 to 13 a draw of 0 to 99 against the code's percentage:
// a hit sets the category's levels (mode 3) and plays its sound. Codes other
// than 'D' and 'E' roll nothing.
void roll_ship_system_levels(std::int32_t code);
std::uint8_t get_record_byte36(std::uint32_t record);
std::uint8_t get_record_byte35(std::uint32_t record);
