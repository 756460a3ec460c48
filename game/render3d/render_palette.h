// Game functions that load the palette of the 3D scenes into the VGA DAC and
// the renderer's tables, and fade the DAC to black.
#pragma once

#include <cstdint>

// Loads the palette (256 triples of 8-bit levels) and rebuilds every colour
// table; white fog and light limits of 255; keeps a copy of the palette.
void set_render_palette(std::uint32_t palette);
// Fills the palette planes and the code tables; in colour mode 0 uploads the
// palette to the DAC after a retrace.
void load_render_palette(std::uint32_t palette);
// Reads the DAC into the 768-byte buffer as three planes of 8-bit levels and
// fades the DAC from them to black.
void fade_out_dac_palette(std::uint32_t buffer);
// Fades the DAC from the three planes to black in 100 uploads, each after a
// retrace, the first showing the planes unchanged and the last all black.
void fade_planes_to_black(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
