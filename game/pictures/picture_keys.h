// The picture library's key routines over the BIOS keyboard service.
#pragma once

#include <cstdint>

// Waits for a key, then empties the keyboard buffer; the key word (scan code
// high byte, character low byte) of the last key read, never 0.
std::uint32_t picture_wait_key();
// Empties the keyboard buffer without waiting; the key word of the last key
// read, or 0 when none was waiting.
std::uint32_t picture_poll_key();
