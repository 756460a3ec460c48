#include "runtime/host/colour_conversion.h"

#include <cstring>

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

constexpr std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }
constexpr std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }

constexpr std::uint32_t argb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return kOpaque | red << 16 | green << 8 | blue;
}

using HicolourTable = std::array<std::uint32_t, 0x10000>;

HicolourTable build_hicolour_table(int bits) {
  HicolourTable table;
  for (std::uint32_t p = 0; p < table.size(); ++p) {
    const std::uint32_t blue = widen5(p & 0x1F);
    table[p] = bits == 15 ? argb(widen5((p >> 10) & 0x1F), widen5((p >> 5) & 0x1F), blue)
                          : argb(widen5(p >> 11), widen6((p >> 5) & 0x3F), blue);
  }
  return table;
}

}  // namespace

std::uint32_t dac_colour_to_argb(const DacColour& colour) {
  return argb(widen6(colour.red), widen6(colour.green), widen6(colour.blue));
}

void build_palette32(const DacPalette& dac, Palette32& palette) {
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dac_colour_to_argb(dac.entries[i]);
}

const HicolourTable& hicolour_table(int bits) {
  static const HicolourTable fifteen = build_hicolour_table(15);
  static const HicolourTable sixteen = build_hicolour_table(16);
  return bits == 15 ? fifteen : sixteen;
}

void convert_indexed_pixels(const std::uint8_t* source, std::size_t count,
                            const Palette32& palette, std::uint32_t* target) {
  for (std::size_t i = 0; i < count; ++i) target[i] = palette[source[i]];
}

void convert_hicolour_pixels(const std::uint8_t* source, std::size_t count, int bits,
                             std::uint32_t* target) {
  const HicolourTable& table = hicolour_table(bits);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t pixel;
    std::memcpy(&pixel, source + 2 * i, sizeof pixel);  // the guest is little-endian, as we are
    target[i] = table[pixel];
  }
}

void convert_masked_pixels(const std::uint8_t* indexes, const std::uint8_t* mask,
                           std::size_t count, const Palette32& palette, std::uint32_t* target) {
  for (std::size_t i = 0; i < count; ++i)
    target[i] = mask[i] != 0 ? palette[indexes[i]] : palette[indexes[i]] & ~kOpaque;
}
