// Each pixel routine on one block of chosen luma and chroma bytes, against
// the pixels its formula gives, at two pitches.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "game/binding/game_function.h"
#include "game/movies/movie_output.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kLuma = 0x00300000;
constexpr std::uint32_t kChroma = 0x00310000;
constexpr std::uint32_t kOutput = 0x00320000;
constexpr std::uint32_t kMap = 0x00340000;
constexpr std::uint8_t kFill = 0xEE;
// The span around the output that the test watches.
constexpr std::uint32_t kBefore = 64;
constexpr std::uint32_t kWatched = 4 * 1000 + 2 * kBefore;

constexpr std::uint32_t t5(std::uint32_t x) { return x >> 3; }
constexpr std::uint32_t s6(std::uint32_t x) { return x >> 2; }

// A pixel from its luma bytes (a pair at half size, a and b equal at full
// size) and chroma.
using PixelFormula = std::function<std::uint32_t(std::uint32_t a, std::uint32_t b, std::uint32_t u,
                                                 std::uint32_t v)>;

// One routine under test: a full-size block gives 4 x 4 pixels, a half-size one 2 x 2, with
// `bytes` bytes to a pixel.
struct Routine {
  const char* name;
  GameFn routine;
  bool half;
  std::uint32_t bytes;
  PixelFormula pixel;
  std::uint32_t second_luma_row = 2;  // half size: where output row 1 comes from
};

std::uint32_t map_at(std::uint32_t index) { return rd8(kMap + index); }
std::uint32_t grey16(std::uint32_t y) { return t5(y) << 11 | s6(y) << 5 | t5(y); }

class PixelRoutines : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    // The map has 32 * 32 * 32 entries, indexed by five bits each of luma, U and V. 7 * i alone
    // would repeat every 256 entries; adding i >> 8 makes the 128 pages differ, so an error in the
    // upper index bits shows.
    for (std::uint32_t i = 0; i < 0x8000; ++i)
      wr8(kMap + i, static_cast<std::uint8_t>(i * 7 + (i >> 8)));
    g_cpu.fs_base = kMap;
    wr32(output_geometry::kFirstColourBytes, 100 * 0x01010101u);
  }

  static std::uint32_t luma(std::uint32_t row, std::uint32_t k) {
    return rd8(kLuma + 320 * row + k);
  }
  // The U or V byte of chroma row `row` (0: block rows 0 and 1), left or right.
  static std::uint32_t chroma(bool v, std::uint32_t row, bool right) {
    // U and V share rows of 320 bytes, V starting 160 after U.
    return rd8(kChroma + 320 * row + (v ? 160 : 0) + (right ? 1 : 0));
  }

  // Both multipliers are odd, so the 16 luma bytes differ from one another and so do the 8 chroma
  // bytes, which helps to reveal a read from the wrong place.
  static void fill_block(std::uint32_t seed) {
    for (std::uint32_t row = 0; row < 4; ++row)
      for (std::uint32_t k = 0; k < 4; ++k)
        wr8(kLuma + 320 * row + k, static_cast<std::uint8_t>(seed + 37 * (4 * row + k)));
    for (std::uint32_t at : {0u, 1u, 160u, 161u, 320u, 321u, 480u, 481u})
      wr8(kChroma + at, static_cast<std::uint8_t>(seed * 3 + 29 * at));
  }

  // Runs the routine on the block; expects the registers back and returns
  // the watched bytes.
  static std::vector<std::uint8_t> run(GameFn routine, std::uint32_t pitch) {
    for (std::uint32_t i = 0; i < kWatched; ++i) wr8(kOutput - kBefore + i, kFill);
    wr32(output_geometry::kPitch, pitch);
    // Poisoning comes first, as it would overwrite the three addresses loaded next. The copy taken
    // after them is what the registers must equal when the routine returns.
    poison_general_registers();
    g_cpu.esi = kLuma;
    g_cpu.ebp = kChroma;
    g_cpu.edi = kOutput;
    const GuestCpuState before = g_cpu;
    game_call_entry(routine);
    expect_general_registers(g_cpu, before);
    return peek_bytes(kOutput - kBefore, kWatched);
  }
};

TEST_F(PixelRoutines, EachRoutineWritesItsFormulaAndKeepsItsRegisters) {
  const auto colour15 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t, std::uint32_t u, std::uint32_t v) {
      // Luma takes the middle field and U the top one, with U and V changing places for bgr. With
      // a = 0xFF and zero chroma this is 31 << 5 = 0x03E0.
      return t5(bgr ? v : u) << 10 | t5(a) << 5 | t5(bgr ? u : v);
    };
  };
  const auto colour16 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t, std::uint32_t u, std::uint32_t v) {
      return t5(bgr ? v : u) << 11 | s6(a) << 5 | t5(bgr ? u : v);
    };
  };
  const auto colour24 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t, std::uint32_t u, std::uint32_t v) {
      return (bgr ? u : v) | a << 8 | (bgr ? v : u) << 16;
    };
  };
  const auto half15 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t b, std::uint32_t u, std::uint32_t v) {
      // The bytes are halved before they are added, which drops their low bits: 7 and 9 give 3 + 4
      // = 7 and, after >> 3, 0, though their average of 8 would give 1.
      return t5(bgr ? v : u) << 10 | (((a >> 1) + (b >> 1)) >> 3) << 5 | t5(bgr ? u : v);
    };
  };
  const auto half16 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t b, std::uint32_t u, std::uint32_t v) {
      return t5(bgr ? v : u) << 11 | (((a >> 1) + (b >> 1)) >> 2) << 5 | t5(bgr ? u : v);
    };
  };
  const auto half24 = [](bool bgr) {
    return [bgr](std::uint32_t a, std::uint32_t b, std::uint32_t u, std::uint32_t v) {
      // The full sum is halved here, so no low bits are lost beforehand: 7 and 9 give 8.
      return (bgr ? u : v) | ((a + b) >> 1) << 8 | (bgr ? v : u) << 16;
    };
  };
  // 1057 is 1 + 32 + 1024 and copies a five-bit grey into three fields: 31 * 1057 = 0x7FFF. The
  // closing 1 for grey15 half and grey16 half says that their second output row reads luma row 1;
  // the other half-size routines read row 2.
  const std::vector<Routine> routines{
      {"map8", GameFn::put_block_map8, false, 1,
       [](auto a, auto, auto u, auto v) { return map_at(t5(a) << 10 | t5(u) << 5 | t5(v)); }},
      {"rgb15", GameFn::put_block_rgb15, false, 2, colour15(false)},
      {"bgr15", GameFn::put_block_bgr15, false, 2, colour15(true)},
      {"rgb16", GameFn::put_block_rgb16, false, 2, colour16(false)},
      {"bgr16", GameFn::put_block_bgr16, false, 2, colour16(true)},
      {"rgb24", GameFn::put_block_rgb24, false, 3, colour24(false)},
      {"bgr24", GameFn::put_block_bgr24, false, 3, colour24(true)},
      {"map8 half", GameFn::put_block_map8_half, true, 1,
       [](auto a, auto b, auto u, auto v) {
         // The bytes are cut to five bits before averaging: 12 and 4 give (1 + 0) >> 1 = 0, where
         // the half-size 15-bit formula gives (6 + 2) >> 3 = 1.
         return map_at(((t5(a) + t5(b)) >> 1) << 10 | t5(u) << 5 | t5(v));
       }},
      {"rgb15 half", GameFn::put_block_rgb15_half, true, 2, half15(false)},
      {"bgr15 half", GameFn::put_block_bgr15_half, true, 2, half15(true)},
      {"rgb16 half", GameFn::put_block_rgb16_half, true, 2, half16(false)},
      {"bgr16 half", GameFn::put_block_bgr16_half, true, 2, half16(true)},
      {"rgb24 half", GameFn::put_block_rgb24_half, true, 3, half24(false)},
      {"bgr24 half", GameFn::put_block_bgr24_half, true, 3, half24(true)},
      {"grey8", GameFn::put_block_grey8, false, 1, [](auto a, auto, auto, auto) { return 100 + s6(a); }},
      {"grey15", GameFn::put_block_grey15, false, 2,
       [](auto a, auto, auto, auto) { return t5(a) * 1057; }},
      {"grey16", GameFn::put_block_grey16, false, 2, [](auto a, auto, auto, auto) { return grey16(a); }},
      {"grey24", GameFn::put_block_grey24, false, 3,
       [](auto a, auto, auto, auto) { return a * 0x010101u; }},
      {"grey8 half", GameFn::put_block_grey8_half, true, 1,
       [](auto a, auto b, auto, auto) { return 100 + ((s6(a) + s6(b)) >> 1); }},
      {"grey15 half", GameFn::put_block_grey15_half, true, 2,
       [](auto a, auto b, auto, auto) { return ((t5(a) + t5(b)) >> 1) * 1057; }, 1},
      {"grey16 half", GameFn::put_block_grey16_half, true, 2,
       [](auto a, auto b, auto, auto) { return grey16((a + b) >> 1); }, 1},
      {"grey24 half", GameFn::put_block_grey24_half, true, 3,
       [](auto a, auto b, auto, auto) { return ((a + b) >> 1) * 0x010101u; }},
  };
  for (const Routine& r : routines) {
    // Two pitches catch a routine that ignores the stored pitch or keeps one from an earlier run;
    // 998 is also no multiple of 4.
    for (const std::uint32_t pitch : {640u, 998u}) {
      SCOPED_TRACE(testing::Message() << r.name << " at pitch " << pitch);
      fill_block(pitch + r.bytes);
      // Bytes that the routine must leave alone stay kFill here, so the comparison also finds
      // writes between the rows and just outside the block.
      std::vector<std::uint8_t> expected(kWatched, kFill);
      const std::uint32_t size = r.half ? 2 : 4;
      for (std::uint32_t row = 0; row < size; ++row) {
        for (std::uint32_t k = 0; k < size; ++k) {
          // At full size a chroma byte covers 2 x 2 pixels, so rows 2 and 3 use chroma row 1 and
          // columns 2 and 3 the right byte. At half size it covers one pixel, and pixel k takes
          // luma bytes 2k and 2k + 1.
          const std::uint32_t luma_row = r.half ? (row == 0 ? 0 : r.second_luma_row) : row;
          const std::uint32_t chroma_row = r.half ? row : row / 2;
          const bool right = r.half ? k == 1 : k >= 2;
          const std::uint32_t a = luma(luma_row, r.half ? 2 * k : k);
          const std::uint32_t b = luma(luma_row, r.half ? 2 * k + 1 : k);
          const std::uint32_t pixel = r.pixel(a, b, chroma(false, chroma_row, right),
                                              chroma(true, chroma_row, right));
          for (std::uint32_t i = 0; i < r.bytes; ++i)
            expected[kBefore + row * pitch + k * r.bytes + i] =
                static_cast<std::uint8_t>(pixel >> (8 * i));
        }
      }
      EXPECT_EQ(run(r.routine, pitch), expected);
    }
  }
}

TEST_F(PixelRoutines, ExtremeBytesGiveTheirDocumentedPixels) {
  const auto set_luma = [](std::array<std::uint8_t, 4> row) {
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t k = 0; k < 4; ++k) wr8(kLuma + 320 * y + k, row[k]);
  };
  for (std::uint32_t at : {0u, 1u, 160u, 161u, 320u, 321u, 480u, 481u}) wr8(kChroma + at, 0);

  set_luma({0xFF, 0xFF, 0xFF, 0xFF});
  run(GameFn::put_block_rgb15, 640);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(rd16(kOutput + 640 * y + 2 * k), 0x03E0u);

  wr32(output_geometry::kFirstColourBytes, 191 * 0x01010101u);
  set_luma({0xFF, 0, 0xFF, 0});
  run(GameFn::put_block_grey8, 640);
  // Luma 0xFF adds 63 to 191 and gives 254 = 0xFE, luma 0 gives 0xBF. No byte carries into its
  // neighbour, and the first pixel is the lowest byte of the word.
  EXPECT_EQ(rd32(kOutput), 0xBFFEBFFEu);

  set_luma({10, 13, 0, 0});
  run(GameFn::put_block_rgb24_half, 640);
  // Byte 1 of a 24-bit pixel holds the luma: (10 + 13) >> 1 = 11.
  EXPECT_EQ(rd8(kOutput + 1), 11u);

  // Two pixels with the same top luma bits and chroma pair share a map
  // entry; the one read is the marked one.
  set_luma({0x40, 0x47, 0x48, 0x40});
  // Luma 0x40 and 0x47 both give 8 after >> 3, and 0x48 gives 9. SetUp's pattern holds 0x20 at
  // this entry, so reading 0xA5 shows that the mark was used.
  wr8(kMap + (8u << 10), 0xA5);
  run(GameFn::put_block_map8, 640);
  EXPECT_EQ(rd8(kOutput), 0xA5u);
  EXPECT_EQ(rd8(kOutput + 1), 0xA5u);
  EXPECT_EQ(rd8(kOutput + 2), map_at(9u << 10));
}

}  // namespace
