// Waits on the game clock. The clock moves only when the poll delivers timer
// interrupts to the game's handler, so every turn of a wait serves the poll
// when its flag asks for one.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Returns once the clock has reached clock + n, compared as signed 32-bit
// values; at once for n of 0 or less.
void wait_ticks(std::int32_t n);
// Waits until the clock has advanced by more than n x 291 / 10 units (about
// n tenths of a second), the elapsed count compared unsigned.
void wait_tenths(std::int16_t n);
