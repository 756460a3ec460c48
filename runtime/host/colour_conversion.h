// The guest's pixels as 32-bit 0xAARRGGBB: DAC palette entries, 8-bit frames
// through the palette, and 15-bit and 16-bit hi-colour frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/machine/dac_palette.h"

using Palette32 = std::array<std::uint32_t, 256>;

// Each 6-bit component v widens to (v << 2) | (v >> 4); alpha is 0xFF.
std::uint32_t dac_colour_to_argb(const DacColour& colour);
void build_palette32(const DacPalette& dac, Palette32& palette);

// The 32-bit colour of a 16-bit pixel for `bits` 15 (x1R5G5B5) or 16
// (R5G6B5): 5-bit values widen to (v << 3) | (v >> 2), the 6-bit green of
// 16-bit pixels to (v << 2) | (v >> 4); alpha is 0xFF.
std::uint32_t hicolour_to_argb(std::uint16_t pixel, int bits);

// Whole frames go through the fastest loops the processor runs; every loop
// gives the same pixels.
void convert_indexed_pixels(const std::uint8_t* source, std::size_t count,
                            const Palette32& palette, std::uint32_t* target);
// `source` holds `count` little-endian 16-bit pixels.
void convert_hicolour_pixels(const std::uint8_t* source, std::size_t count, int bits,
                             std::uint32_t* target);
// Palette colours of `indexes`, fully transparent (alpha 0) where the mask
// byte is 0.
void convert_masked_pixels(const std::uint8_t* indexes, const std::uint8_t* mask,
                           std::size_t count, const Palette32& palette, std::uint32_t* target);
