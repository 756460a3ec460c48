// Palettes that the colour-table tests build, and the tables' expected
// contents computed the plain way: by searching the palette for the nearest
// colour.
#pragma once

#include <array>
#include <cstdint>

struct Rgb {
  std::int32_t red;
  std::int32_t green;
  std::int32_t blue;
};

using TestPalette = std::array<Rgb, 256>;

// Random levels from a fixed seed, with entries 100, 201 and 255 repeating
// the levels of entries 7, 42 and 0.
TestPalette random_palette_with_duplicates();
// Entry i is (i, i, i).
TestPalette grey_ramp();

// The later entries that repeat earlier ones in random_palette_with_duplicates.
inline constexpr std::array<std::uint32_t, 3> kRepeatedEntries{100, 201, 255};

// Writes the palette as 768 bytes at `address`.
void poke_palette(std::uint32_t address, const TestPalette& palette);

// The colour code of three 8-bit levels.
std::uint32_t code_of(const Rgb& levels);
// The lowest palette index at the smallest distance from the colour code,
// both sides compared in 5-bit levels.
std::uint8_t nearest_entry(const TestPalette& palette, std::uint32_t code);
