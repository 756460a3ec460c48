// Reading what the game's keyboard handler keeps: the key words of the BIOS
// key ring in the manner of the BIOS keyboard service, and the keypad keys
// while they are tracked as held keys.
#pragma once

#include <cstdint>

// Mode (its low byte) 0: waits, as a polled loop, for a key word and takes it
// from the ring; 1: 1 when a key word waits, else 0; any other: the shift
// flags. The answer is zero-extended.
std::uint32_t read_key(std::uint32_t mode);

// Clears both keypad masks, then turns tracking on.
void start_keypad_tracking();
// Turns tracking off; the masks keep their bits.
void stop_keypad_tracking();
// 0 when no keypad key is held or was pressed since the last call; otherwise
// the guest address of the list of their scan codes, ended by 0xFF. Clears
// the pressed mask.
std::uint32_t held_keypad_keys();
