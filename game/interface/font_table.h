// The ten fonts of the FontTable, loaded as resources at start-up and
// released at shutdown.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Loads fonts 0 to 9 into the FontTable (0 for a font that does not load)
// and makes font 0 current; the address of font 0.
std::uint32_t load_fonts();
// Releases every loaded font, the highest number first; the table keeps its
// addresses.
void free_fonts();
