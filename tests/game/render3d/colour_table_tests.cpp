/*
 * Checks the lookup tables made from a palette, and the direct fog calculation, against simple
 * models. A test loads a palette, which fills the tables in guest memory, may then set a fog
 * colour or light limits, and compares the table entries with a search over a host copy of the
 * palette. Most expected colours are worked out in 8-bit levels and reduced to a 15-bit code, five
 * bits for each channel, only at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/render_buffers.h"
#include "game/render3d/colour_tables.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/render3d/test_palettes.h"

namespace {

// `load` must come before `nearest` or `entry`, which read the host copy it keeps. `nearest`
// reduces the levels to a code before it searches, so it finds the entry nearest to the coarse
// colour, not to the exact levels.
class ColourTables : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    RenderBuffers::work_buffer.set(guest_buffer(RenderBuffers::kWorkBufferBytes));
  }

  void load(const TestPalette& palette) {
    palette_ = palette;
    // 768 bytes hold 256 entries of three levels each.
    const std::uint32_t address = guest_buffer(768);
    poke_palette(address, palette);
    game_call<GameFn::set_render_palette>(address);
  }

  // The entry nearest to the levels, as the tables must find it.
  std::uint8_t nearest(const Rgb& levels) const { return nearest_entry(palette_, code_of(levels)); }
  const Rgb& entry(std::uint32_t i) const { return palette_[i]; }

  TestPalette palette_{};
};

std::vector<std::uint8_t> table_bytes(std::uint32_t address, std::uint32_t bytes) {
  return peek_bytes(address, bytes);
}

// Integer division would round towards zero, but a fog step downwards must round down: -8 / 16 is
// 0, while this gives -1.
std::int32_t floor_div16(std::int32_t value) {
  return static_cast<std::int32_t>(std::floor(value / 16.0));
}

}  // namespace

TEST_F(ColourTables, InverseTableIsTheNearestEntryWithTheLowestIndexOnTies) {
  for (const TestPalette& palette : {random_palette_with_duplicates(), grey_ramp()}) {
    load(palette);
    const std::vector<std::uint8_t> inverse = table_bytes(kInverseColourTable, kInverseColourTableBytes);
    for (std::uint32_t code = 0; code < kInverseColourTableBytes; ++code)
      ASSERT_EQ(inverse[code], nearest_entry(palette, code)) << "code " << code;
  }
}

TEST_F(ColourTables, ARepeatedEntryIsFoundInNoTable) {
  load(random_palette_with_duplicates());
  struct Table {
    const char* name;
    std::uint32_t address;
    std::uint32_t bytes;
  };
  // Ties go to the lowest index, so the later copy of a repeated colour can never be chosen. The
  // translucency table is left out because it holds colour codes, not palette indices.
  const Table tables[] = {
      {"inverse", kInverseColourTable, kInverseColourTableBytes},
      {"half blend", kHalfBlendTable, kHalfBlendTableBytes},
      {"fog", kFogTable, kFogTableRows * kColourTableRowBytes},
      {"light", kLightTable, kLightTableRows * kColourTableRowBytes},
  };
  for (const Table& table : tables) {
    for (const std::uint8_t index : table_bytes(table.address, table.bytes)) {
      for (const std::uint32_t repeated : kRepeatedEntries)
        ASSERT_NE(index, repeated) << table.name;
    }
  }
}

TEST_F(ColourTables, HalfBlendIsTheNearestToTheAverageAndSymmetric) {
  load(random_palette_with_duplicates());
  const std::vector<std::uint8_t> blend = table_bytes(kHalfBlendTable, kHalfBlendTableBytes);
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      ASSERT_EQ(blend[a * 256 + b], blend[b * 256 + a]);
      // The levels are averaged before they are cut to five bits. Levels 7 and 10 average to 8,
      // which is code 1; averaging their codes 0 and 1 would give 0.
      const Rgb average{(entry(a).red + entry(b).red) >> 1, (entry(a).green + entry(b).green) >> 1,
                        (entry(a).blue + entry(b).blue) >> 1};
      ASSERT_EQ(blend[a * 256 + b], nearest(average)) << a << " " << b;
    }
  }
}

TEST_F(ColourTables, TranslucencyRowsScaleTheColourAndOppositeRowsAddUpToValidCodes) {
  load(random_palette_with_duplicates());
  const auto row_code = [](std::uint32_t n, std::uint32_t i) {
    return rd16(kTranslucencyTable + kTranslucencyRowBytes * n + 2 * i);
  };
  for (std::uint32_t n = 0; n < kTranslucencyTableRows; ++n) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Row n holds n/64 of the colour, rounded down in 8-bit levels: level 255 in row 16 is 4080
      // >> 6 = 63.
      const auto scaled = [n](std::int32_t level) { return static_cast<std::int32_t>(n) * level >> 6; };
      ASSERT_EQ(row_code(n, i), code_of({scaled(entry(i).red), scaled(entry(i).green),
                                         scaled(entry(i).blue)}));
    }
  }
  // Codes from rows n and 64 - n can be added as whole words only if no channel exceeds 31, or it
  // would carry into the next. For level 255, rows 16 and 48 give 63 and 191, codes 7 and 23, with
  // the sum 30. Row 0 is skipped, as its partner would be row 64.
  for (std::uint32_t n = 1; n < kTranslucencyTableRows; ++n) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      const std::uint32_t a = row_code(n, i);
      const std::uint32_t b = row_code(64 - n, 255 - i);
      for (const std::uint32_t shift : {0u, 5u, 10u})
        ASSERT_LE((a >> shift & 31) + (b >> shift & 31), 31u) << n << " " << i;
    }
  }
}

TEST_F(ColourTables, FogRowsMoveEachColourTowardsTheFogColour) {
  load(random_palette_with_duplicates());
  const Rgb fog{200, 40, 90};
  game_call<GameFn::set_fog_colour>(fog.red, fog.green, fog.blue);
  EXPECT_EQ(FogColour::code.get(), code_of(fog));
  for (std::int32_t f = 0; f <= 16; ++f) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Row f goes f/16 of the way, so row 16 reaches the fog colour itself. From 255 towards 40,
      // row 1 moves by floor(-215 / 16) = -14 to 241.
      const auto moved = [f](std::int32_t level, std::int32_t target) {
        return level + floor_div16(f * (target - level));
      };
      const Rgb expected{moved(entry(i).red, fog.red), moved(entry(i).green, fog.green),
                         moved(entry(i).blue, fog.blue)};
      ASSERT_EQ(rd8(kFogTable + 256 * static_cast<std::uint32_t>(f) + i), nearest(expected))
          << "row " << f << " entry " << i;
    }
  }
}

TEST_F(ColourTables, WhiteFogOfANewPaletteEndsAtTheEntryNearestToWhite) {
  // No fog colour is set here, so the last row shows the white that a newly loaded palette starts
  // with.
  load(grey_ramp());
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Row 0 is each grey seen through the inverse table: the first of its
    // eight greys of equal 5-bit level.
    EXPECT_EQ(rd8(kFogTable + i), i & ~7u);
    EXPECT_EQ(rd8(kFogTable + 16 * 256 + i), nearest({255, 255, 255}));
  }
}

TEST_F(ColourTables, LightRowsScaleEachColourHeldAtTheLightLimits) {
  load(random_palette_with_duplicates());
  const Rgb limits{200, 120, 255};
  game_call<GameFn::set_light_limits>(limits.red, limits.green, limits.blue);
  // The limits are also kept as 5-bit codes: 200 / 8 = 25, 120 / 8 = 15 and 255 / 8 rounded down
  // to 31.
  EXPECT_EQ(LightLimits::red_code.get(), 25);
  EXPECT_EQ(LightLimits::green_code.get(), 15);
  EXPECT_EQ(LightLimits::blue_code.get(), 31);
  for (std::int32_t m = 0; m <= 32; ++m) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Row 16 is the unscaled colour and row 32 doubles it. The limit applies in every row: a red
      // of 150 in row 24 would be 225 and is held at 200, and even in row 16 a red of 250 comes
      // down to 200.
      const auto lit = [m](std::int32_t level, std::int32_t limit) {
        return std::min(level * m / 16, limit);
      };
      const Rgb expected{lit(entry(i).red, limits.red), lit(entry(i).green, limits.green),
                         lit(entry(i).blue, limits.blue)};
      ASSERT_EQ(rd8(kLightTable + 256 * static_cast<std::uint32_t>(m) + i), nearest(expected))
          << "row " << m << " entry " << i;
    }
  }
}

TEST_F(ColourTables, FogColourKeepsTheColourTakesTheFogCodeOrMovesBetween) {
  load(grey_ramp());
  game_call<GameFn::set_fog_colour>(200, 40, 90);
  struct Case {
    std::int32_t level;
    std::uint32_t code;
    std::uint32_t expected;
  };
  const auto code = [](std::int32_t r, std::int32_t g, std::int32_t b) { return code_of({r, g, b}); };
  // The level runs from 0 for no fog to 0x10000 for full fog. At 0 the word comes back whole,
  // upper bits included. In the last case 248 drops to 247 and 136 to 135, each crossing into the
  // next lower 5-bit code, so a move of one level is enough to show.
  const Case cases[] = {
      {0, 0xDEADBEEF, 0xDEADBEEF},
      {0, 0x1234, 0x1234},
      {0x10000, 0x0000, code(200, 40, 90)},
      {0x10000, 0x7FFF, code(200, 40, 90)},
      // Half way: 8 + (200 - 8) / 2, 248 + (40 - 248) / 2, 128 + (90 - 128) / 2.
      {0x8000, code(8, 248, 128), code(104, 144, 109)},
      // The least fog: moves towards the fog colour round down, so only the
      // levels above it change.
      {1, code(8, 248, 136), code(8, 247, 135)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game_call<GameFn::fog_colour>(c.level, c.code), c.expected)
        << std::hex << c.level << " " << c.code;
  }
}
