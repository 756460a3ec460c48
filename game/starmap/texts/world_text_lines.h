// The world's line resource: one text of numbered lines that names the grid
// cells, loaded on first use and kept for the whole run.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Where the module keeps the loaded lines (0 until first use).
inline constexpr GuestField<std::uint32_t> kWorldLinesPointer{0x610330};

// Game functions (arguments and results as the guest sees them).

// The text of line `line` (counted from 0; 0 and below give the first). On
// first use the resource is loaded (a missing one ends the game naming it)
// and every CR and LF in it becomes a terminator; a resource that does not
// end in a line end is moved into a block of its own with a terminator. Lines are taken to end in
// CR LF; a number past the last line gives the empty text, and a last line
// without CR LF runs to the end of the resource.
std::uint32_t world_text_line(std::int32_t line);
