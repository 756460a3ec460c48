// The operations that the whole game calls on sound entries: loading a sound
// whole, playing, stopping and releasing it, asking whether it sounds and
// setting its voice's volume. While sound effects are off every one of them
// does nothing, or answers 0.
//
// An entry goes from loaded (or loaded and looping) to queued when it is
// played; the sound service starts its voice, and its refill ends a sound
// that played to its end. Stopping takes the entry back to loaded; callers
// own their entries and release them.
#pragma once

#include <cstdint>

// Flags from the last letters of a sound's name, case ignored: a last 'c'
// marks 4-bit data; a third-last 'm' one channel, a third-last 'v' one
// channel and a voice. Positions before the start of a short name are no
// flag letter.
std::uint8_t sample_flags_from_name(std::uint32_t name);

// Loads the named sound whole into a new entry, loaded (or loaded and
// looping with `loop`). With `decode` 4-bit data is decoded here and the
// entry holds plain samples; otherwise it stays packed and is decoded while
// it plays. 0 when the sound cannot be opened, allocated or read; nothing
// stays open or allocated then.
std::uint32_t sound_load(std::uint32_t name, std::uint8_t decode, std::uint8_t loop);
// Stops the entry's voice, takes it off the active list and the sprite-sound
// slots, closes its stream and frees it.
void sound_release(std::uint32_t entry);
std::uint32_t sound_entry_name(std::uint32_t entry);
// Queues the entry at the volume (a sounding one starts again from its
// beginning), then runs the sound service.
void sound_play(std::uint32_t entry, std::uint32_t volume);
// Stops the entry's voice and takes it off the active list; it stays loaded.
void sound_stop(std::uint32_t entry);
// 1 while the entry's voice sounds. A sound that played past its length is
// stopped by the call that notices, which still answers 1.
std::uint32_t sound_is_playing(std::uint32_t entry);
// Sets the volume of the entry's voice; for the null entry the value becomes
// the pan of the next one-channel voice start.
std::uint32_t sound_set_volume(std::uint32_t entry, std::uint32_t volume);
