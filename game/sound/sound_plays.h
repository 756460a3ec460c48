// Two ways of playing sounds: the samples that sprite animation scripts
// carry inside their sprite files, played through the two sprite-sound
// slots, and the blocking play of a numbered sound that keeps the dialog
// loop running until the sound ends or the player presses Esc.
#pragma once

#include <cstdint>

// The numbered sounds: 60 rows of a sound id and the guest address of its
// name.
inline constexpr std::uint32_t kSoundTable = 0x502F88;
inline constexpr std::uint32_t kSoundTableRows = 60;

// A sample block of a sprite file: a 28-byte header, the 4-bit data from +20.
inline constexpr std::uint32_t kSpriteSampleHeaderBytes = 28;

// Game functions (arguments and results as the guest sees them).

// Plays `length` bytes of sample block as a new entry that points into the
// block, through the first free sprite-sound slot, else the one whose entry
// no longer sounds (the second first). The entry, or 0 while effects are
// off, when both slots still sound, when the block is shorter than its
// header or when no memory is left. The entry a slot held before is its
// owner's to release.
std::uint32_t sound_play_sprite_sample(std::uint32_t block, std::int32_t length,
                                       std::uint32_t name);
// Streams the numbered sound at the effects volume and runs dialog passes
// until it ends or Esc is pressed; then releases it. An unknown id returns
// at once.
void sound_play_blocking(std::int32_t id);
