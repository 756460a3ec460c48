/*
 * Stores each palette write in the 6-bit form of the DAC and marks it for the presenter.
 */
#include "runtime/machine/dac_palette.h"

DacPalette g_dac_palette;

namespace {

constexpr std::uint8_t kDacValueMask = 0x3F;

}  // namespace

void rt_set_palette_entry(unsigned index, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue) {
  // Components are masked, not scaled: 64 becomes 0, so callers must bring levels down to 0..63
  // first.
  g_dac_palette.entries[index & 0xFF] = {static_cast<std::uint8_t>(red & kDacValueMask),
                                         static_cast<std::uint8_t>(green & kDacValueMask),
                                         static_cast<std::uint8_t>(blue & kDacValueMask)};
  g_dac_palette.dirty = true;
}
