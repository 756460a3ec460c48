// The colour tables of the 3D renderer, rebuilt with every palette. The span
// routines and the scan set-up find them by their guest addresses.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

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

// `HalfBlendTable`: entry a * 256 + b is the palette index nearest to the
// average of palette colours a and b.
inline constexpr std::uint32_t kHalfBlendTable = 0x650484;
inline constexpr std::uint32_t kHalfBlendTableBytes = 65536;

// `LightTable`: 33 rows of 256 palette indexes, each colour scaled by m/16 in
// row m with every component held at its light limit. Row 16 is the unlit
// colour.
inline constexpr std::uint32_t kLightTable = 0x64E384;

inline constexpr std::uint32_t kTranslucencyTableRows = 64;
inline constexpr std::uint32_t kFogTableRows = 17;
inline constexpr std::uint32_t kLightTableRows = 33;
inline constexpr std::uint32_t kRenderPaletteEntries = 256;
// The largest 15-bit colour code.
inline constexpr std::uint32_t kColourCodeMask = 0x7FFF;

// Three planes of 256 levels: red, green and blue of each palette entry.
struct ColourPlanes {
  std::uint32_t red;
  std::uint32_t green;
  std::uint32_t blue;
};

// The palette of the 3D scenes, split into planes that every build reads.
inline constexpr ColourPlanes kPalettePlanes{0x64E284, 0x63C484, 0x63D884};
// The last palette given to the renderer, kept as planes.
inline constexpr ColourPlanes kPaletteCopy{0x64DF84, 0x64E084, 0x64E184};
// The levels that the fade to black sends to the DAC.
inline constexpr ColourPlanes kFadePlanes{0x63C184, 0x63C284, 0x63C384};

// Code tables of 256 16-bit entries, level v giving its part of a colour
// code: red (v >> 3) << 10, green (v >> 3) << 5, blue v >> 3. A colour code
// is always the sum of the three.
struct ColourCodeTables {
  static constexpr std::uint32_t red = 0x63C584;
  static constexpr std::uint32_t green = 0x645D84;
  static constexpr std::uint32_t blue = 0x645B84;
};

// The colour that fog moves towards, as three levels and as a colour code.
struct FogColour {
  static constexpr GuestField<std::int32_t> red{0x66048C};
  static constexpr GuestField<std::int32_t> green{0x660494};
  static constexpr GuestField<std::int32_t> blue{0x660484};
  static constexpr GuestField<std::uint32_t> code{0x660490};
};

// The ceilings of lit colours: 8-bit levels for the light table, and the
// same shifted right by 3 for the lighting of 15-bit colours.
struct LightLimits {
  static constexpr GuestField<std::int32_t> red{0x637098};
  static constexpr GuestField<std::int32_t> green{0x637094};
  static constexpr GuestField<std::int32_t> blue{0x637090};
  static constexpr GuestField<std::int32_t> red_code{0x63708C};
  static constexpr GuestField<std::int32_t> green_code{0x637084};
  static constexpr GuestField<std::int32_t> blue_code{0x637080};
};
