// The VGA DAC palette: 256 colours of 6-bit red, green and blue, and the flag
// that tells the presenter to convert them again.
#pragma once

#include <array>
#include <cstdint>

struct DacColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

struct DacPalette {
  std::array<DacColour, 256> entries{};
  bool dirty = false;  // set by every write, cleared by the presenter
};

extern DacPalette g_dac_palette;

// Sets entry (index & 0xFF) to the low 6 bits of each component and marks
// the palette dirty.
void rt_set_palette_entry(unsigned index, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue);
