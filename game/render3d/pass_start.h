// The start of a 3D pass and the expansion of a half-size 3D image.
#pragma once

#include <cstdint>

// Zeroes the row flags of every row of the drawing buffer, so that the span
// routines clear each depth row the first time they draw into it in this
// pass: the high-resolution pass's own flags while the runtime has one open,
// else the engine's. Reached only through the runtime's replacement bound at
// its entry; returns 0.
std::uint32_t N_hr_begin();
