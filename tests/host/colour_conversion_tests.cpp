/*
 * Holds the palette and hicolour conversions to worked-out values, then compares the conversion
 * loops with results computed one pixel at a time. The lists of loops leave out those that this
 * processor cannot run, so what is covered depends on the machine. The loop tests share one set of
 * frame lengths, and filler words next to the targets catch writes outside the frame. Random input
 * comes from fixed seeds.
 */
#include "runtime/host/colour_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/host/colour_conversion_loops.h"

namespace {

struct DacCase {
  DacColour colour;
  std::uint32_t argb;
};

TEST(ColourConversion, DacComponentsWidenFromSixBitsWithTheirTopBitsRepeated) {
  // Each six-bit component c becomes (c << 2) | (c >> 4), so 63 reaches 255 exactly. In the last
  // case 15 gives 60 = 0x3C, 16 gives 64 + 1 = 0x41 and 47 gives 188 + 2 = 0xBE.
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
  // No two entries get the same colour, so one out of place shows: entries 0 and 64 share red 0
  // and blue 63 but have green 0 and 16.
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
  // A 15-bit pixel has five bits for each colour, a 16-bit one has six for green. So 0x8000 at 16
  // bits is red 16, which gives (16 << 3) | (16 >> 2) = 132 = 0x84, while at 15 bits that bit is
  // ignored.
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
    EXPECT_EQ(hicolour_to_argb(c.pixel, c.bits), c.argb) << c.bits << " bits " << std::hex << c.pixel;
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
  // A mask byte of 7 counts like 1 and keeps the pixel opaque. A zero clears only the alpha byte,
  // so the masked-out index 1 still gives 0x00010101 with its colour intact.
  convert_masked_pixels(indexes.data(), mask.data(), indexes.size(), palette, overlay.data());
  EXPECT_EQ(overlay, (std::vector<std::uint32_t>{0xFF000000, 0x00010101, 0xFF808080, 0x00FFFFFF}));
}

// The baseline loops always; the others where this processor runs them.
std::vector<const IndexedLoop*> indexed_loops_this_processor_runs() {
  std::vector<const IndexedLoop*> loops = {&kBaselineIndexedLoop};
  if (cpu_runs_avx512_vbmi()) loops.push_back(&kAvx512VbmiIndexedLoop);
  return loops;
}

std::vector<const HicolourLoops*> hicolour_loops_this_processor_runs() {
  std::vector<const HicolourLoops*> loops = {&kBaselineHicolourLoops};
  if (cpu_runs_avx2()) loops.push_back(&kAvx2HicolourLoops);
  return loops;
}

std::vector<std::uint8_t> random_bytes(std::size_t count, std::uint32_t seed) {
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes in every
  // run and a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Frame lengths around the vector widths and an odd-width frame.
const std::size_t kCounts[] = {0,   1,   7,   8,   9,   15,  16,  17,  31,     33,
                               63,  64,  65,  127, 128, 129, 191, 255, 256, 317 * 3};
// Has to stay the largest of kCounts: the source buffers are sized by it, and a longer count would
// read past their end.
constexpr std::size_t kLongestCount = 317 * 3;
// Offsets that put source and target off their natural alignment, or not.
const std::size_t kOffsets[] = {0, 1, 3};

TEST(ColourConversion, EveryLoopLooksUpEachPixelInThePaletteLikeThePlainLoop) {
  std::mt19937 random(7);
  Palette32 random_colours;
  for (std::uint32_t& colour : random_colours) colour = static_cast<std::uint32_t>(random());
  Palette32 grey_ramp;
  for (std::uint32_t i = 0; i < 256; ++i) grey_ramp[i] = 0xFF000000 | i * 0x010101;
  const Palette32 palettes[] = {random_colours, grey_ramp, Palette32{}};

  // Every index, then random ones, behind as many bytes as the largest
  // offset, so that at each offset the longer frames look up every index.
  constexpr std::size_t kMaxOffset = 3;
  std::vector<std::uint8_t> bytes = random_bytes(kMaxOffset + kLongestCount, 8);
  for (std::size_t i = 0; i < 256; ++i) bytes[kMaxOffset + i] = static_cast<std::uint8_t>(255 - i);

  for (const IndexedLoop* loop : indexed_loops_this_processor_runs()) {
    for (const Palette32& palette : palettes) {
      for (const std::size_t offset : kOffsets) {
        const std::uint8_t* source = bytes.data() + offset;
        for (const std::size_t count : kCounts) {
          // The target starts `offset` words in and ends one word before the vector does. With 7
          // pixels at offset 3 there are 11 words, of which 3 to 9 are written while 0 to 2 and 10
          // must keep the filler, so a loop that writes whole vectors past its count fails.
          std::vector<std::uint32_t> frame(count + offset + 1, 0x12345678);
          loop->convert(source, count, palette.data(), frame.data() + offset);
          std::vector<std::uint32_t> expected(count + offset + 1, 0x12345678);
          for (std::size_t i = 0; i < count; ++i) expected[offset + i] = palette[source[i]];
          EXPECT_EQ(frame, expected) << loop->name << " loop, " << count << " pixels, offset "
                                     << offset;
        }
      }
    }
  }
}

TEST(ColourConversion, WholeFramesGoThroughTheFastestLoopAndGiveTheBaselinePixels) {
  EXPECT_STREQ(chosen_indexed_loop().name,
               cpu_runs_avx512_vbmi() ? kAvx512VbmiIndexedLoop.name : kBaselineIndexedLoop.name);
  EXPECT_STREQ(chosen_hicolour_loops().name,
               cpu_runs_avx2() ? kAvx2HicolourLoops.name : kBaselineHicolourLoops.name);

  std::mt19937 random(11);
  Palette32 palette;
  for (std::uint32_t& colour : palette) colour = static_cast<std::uint32_t>(random());
  constexpr std::size_t kFramePixels = 640 * 480;
  const std::vector<std::uint8_t> source = random_bytes(kFramePixels, 12);
  std::vector<std::uint32_t> frame(kFramePixels);
  // One side goes through the ordinary entry, the other calls the baseline loop itself, which the
  // test above holds to plain palette lookups.
  convert_indexed_pixels(source.data(), frame.size(), palette, frame.data());
  std::vector<std::uint32_t> baseline(kFramePixels);
  kBaselineIndexedLoop.convert(source.data(), baseline.size(), palette.data(), baseline.data());
  EXPECT_EQ(frame, baseline);
}

TEST(ColourConversion, EveryLoopWidensEachHicolourPixelLikeThePlainLoop) {
  // Every 16-bit value, then random ones, behind one byte that puts the
  // source off alignment.
  constexpr std::size_t kAllValues = 0x10000;
  std::vector<std::uint8_t> bytes = random_bytes(1 + 2 * (kAllValues + kLongestCount), 9);
  // Value v goes into bytes 1 + 2v and 2 + 2v, low byte first, so a mismatch at pixel v names the
  // failing value.
  for (std::size_t value = 0; value < kAllValues; ++value) {
    bytes[1 + 2 * value] = static_cast<std::uint8_t>(value);
    bytes[2 + 2 * value] = static_cast<std::uint8_t>(value >> 8);
  }
  const std::uint8_t* source = bytes.data() + 1;

  for (const HicolourLoops* loops : hicolour_loops_this_processor_runs()) {
    for (const int bits : {15, 16}) {
      std::vector<std::uint32_t> expected(kAllValues + kLongestCount);
      convert_hicolour_one_by_one(source, expected.size(), bits, expected.data());
      std::vector<std::uint32_t> frame(expected.size());
      loops->for_bits(bits)(source, frame.size(), frame.data());
      EXPECT_EQ(frame, expected) << loops->name << " loop, " << bits << " bits";

      for (const std::size_t count : kCounts) {
        // The tail starts after the 65536 ordered values, where 951 random pixels remain, enough
        // for the longest count. One filler word on each side of the target must survive, also for
        // a count of 0, where nothing may be written.
        const std::uint8_t* tail = source + 2 * kAllValues;
        std::vector<std::uint32_t> part(count + 2, 0x12345678);
        loops->for_bits(bits)(tail, count, part.data() + 1);
        std::vector<std::uint32_t> part_expected(count + 2, 0x12345678);
        convert_hicolour_one_by_one(tail, count, bits, part_expected.data() + 1);
        EXPECT_EQ(part, part_expected) << loops->name << " loop, " << bits << " bits, " << count
                                       << " pixels";
      }
    }
  }
}

}  // namespace
