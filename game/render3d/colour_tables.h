// The colour tables of the 3D renderer, rebuilt with every palette. The span
// routines and the scan set-up find them by their guest addresses.
#pragma once

#include <cstdint>

// `InverseColourTable`: for every 15-bit colour code (red in bits 10 to 14,
// green 5 to 9, blue 0 to 4) the palette index nearest to that colour.
inline constexpr std::uint32_t kInverseColourTable = 0x63DB84;
inline constexpr std::uint32_t kInverseColourTableBytes = 32768;

// `TranslucencyTable`: 64 rows of 256 colour codes (16 bits each), row n
// holding every palette colour scaled by n/64. The codes of rows n and 64 - n
// add up to a colour code of the mix.
inline constexpr std::uint32_t kTranslucencyTable = 0x645F84;
inline constexpr std::uint32_t kTranslucencyRowBytes = 512;

// `FogTable`: 17 rows of 256 palette indexes, each colour moved f/16 of the
// way to the fog colour in row f. Row 0, where every colour is the one
// nearest to itself, is the neutral row that the span routines recognise by
// its address.
inline constexpr std::uint32_t kFogTable = 0x63C784;
inline constexpr std::uint32_t kColourTableRowBytes = 256;
