#include "runtime/host/colour_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct DacCase {
  DacColour colour;
  std::uint32_t argb;
};

TEST(ColourConversion, DacComponentsWidenFromSixBitsWithTheirTopBitsRepeated) {
  const DacCase cases[] = {
      {{0, 0, 0}, 0xFF000000},
      {{63, 63, 63}, 0xFFFFFFFF},
      {{32, 0, 0}, 0xFF820000},  // (32 << 2) | (32 >> 4) = 130
      {{0, 32, 0}, 0xFF008200},
      {{0, 0, 1}, 0xFF000004},
      {{15, 16, 47}, 0xFF3C41BE},
  };
  for (const DacCase& c : cases)
    EXPECT_EQ(dac_colour_to_argb(c.colour), c.argb)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
}

TEST(ColourConversion, PaletteTakesEveryDacEntryInItsPlace) {
  DacPalette dac;
  for (unsigned i = 0; i < 256; ++i)
    dac.entries[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i >> 2) & 63),
                      static_cast<std::uint8_t>(63 - (i & 63))};
  Palette32 palette{};
  build_palette32(dac, palette);
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(palette[i], dac_colour_to_argb(dac.entries[i])) << i;
}

struct HicolourCase {
  int bits;
  std::uint16_t pixel;
  std::uint32_t argb;
};

TEST(ColourConversion, HicolourPixelsWidenEachFieldByItsOwnWidth) {
  const HicolourCase cases[] = {
      {15, 0x0000, 0xFF000000}, {15, 0x7FFF, 0xFFFFFFFF},
      {15, 0xFFFF, 0xFFFFFFFF},  // the top bit of a 15-bit pixel means nothing
      {15, 0x7C00, 0xFFFF0000}, {15, 0x03E0, 0xFF00FF00}, {15, 0x001F, 0xFF0000FF},
      {15, 0x0010, 0xFF000084},  // 16 -> (16 << 3) | (16 >> 2) = 132
      {16, 0x0000, 0xFF000000}, {16, 0xFFFF, 0xFFFFFFFF}, {16, 0xF800, 0xFFFF0000},
      {16, 0x07E0, 0xFF00FF00}, {16, 0x001F, 0xFF0000FF},
      {16, 0x0400, 0xFF008200},  // six-bit green 32 -> 130
      {16, 0x8000, 0xFF840000},
  };
  for (const HicolourCase& c : cases) {
    EXPECT_EQ(hicolour_table(c.bits)[c.pixel], c.argb) << c.bits << " bits " << std::hex << c.pixel;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(c.pixel),
                                   static_cast<std::uint8_t>(c.pixel >> 8)};
    std::uint32_t converted = 0;
    convert_hicolour_pixels(bytes, 1, c.bits, &converted);
    EXPECT_EQ(converted, c.argb) << "little-endian pixel " << std::hex << c.pixel;
  }
}

TEST(ColourConversion, IndexedAndMaskedPixelsGoThroughThePalette) {
  Palette32 palette{};
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | i * 0x010101;
  const std::vector<std::uint8_t> indexes = {0, 1, 128, 255};
  const std::vector<std::uint8_t> mask = {1, 0, 7, 0};

  std::vector<std::uint32_t> frame(indexes.size());
  convert_indexed_pixels(indexes.data(), indexes.size(), palette, frame.data());
  EXPECT_EQ(frame, (std::vector<std::uint32_t>{0xFF000000, 0xFF010101, 0xFF808080, 0xFFFFFFFF}));

  std::vector<std::uint32_t> overlay(indexes.size());
  convert_masked_pixels(indexes.data(), mask.data(), indexes.size(), palette, overlay.data());
  EXPECT_EQ(overlay, (std::vector<std::uint32_t>{0xFF000000, 0x00010101, 0xFF808080, 0x00FFFFFF}));
}

}  // namespace
