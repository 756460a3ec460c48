// How the span routines make a pixel's colour: the transparent and the
// opaque texel, the walks of the light and fog rows, the texture stepping,
// the shortcut for the neutral fog row, and the blended and doubled output.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/render3d/colour_tables.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/spans/span_test.h"
#include "tests/support/bytes.h"

namespace {

// Kinds 10 to 18 walk as kinds 1 to 9 do.
bool walks_light(unsigned kind) {
  const unsigned base = kind > 9 ? kind - 9 : kind;
  return base == 3 || base == 4 || base == 8;
}
bool walks_fog(unsigned kind) {
  const unsigned base = kind > 9 ? kind - 9 : kind;
  return base == 2 || base == 4 || base == 6;
}
bool takes_neutral_fog_shortcut(const SpanEntry& entry) {
  const unsigned kind = entry.kind;
  const bool fixed_fog_row =
      kind == 1 || kind == 3 || kind == 5 || kind == 10 || kind == 12 || kind == 14 || kind == 21;
  return fixed_fog_row && entry.group % 2 == 0;
}

class SpanColour : public SpanTest {
 protected:
  // Window row 1 of group 8, from column 0.
  static Bytes first_pixels(std::uint32_t count) { return peek_bytes(window_at(1, 0), count); }
};

TEST_F(SpanColour, ATexelOf0LeavesWindowAndDepthAloneWhileEveryWalkMovesOn) {
  for (std::uint32_t at = 0; at < kRunBytes; ++at) wr8(kTexture + at, 0);
  for (const SpanEntry& entry : kSpanEntries) {
    if (entry.kind > 9) continue;
    Triangle triangle = triangle_of({scanline(0, 10)});
    Scanline& line = triangle.scanlines[0];
    line.u_fraction = 0x100;
    line.v_fraction = 0x200;
    line.light_fraction = 0x300;
    line.fog_fraction = 0x400;
    triangle.steps.u_fraction = 0x10000000;
    triangle.steps.v_fraction = 0x20000000;
    triangle.steps.light_fraction = 0x30000000;
    triangle.steps.fog_fraction = 0x40000000;
    SpanState::light_accumulator.set(7);
    SpanState::fog_accumulator.set(8);
    const Bytes window = peek_bytes(kWindow, 4 * kWindowPitch);
    const Bytes depth = peek_bytes(depth_at(1, 0), 40);

    draw(entry, triangle);
    EXPECT_EQ(peek_bytes(kWindow, 4 * kWindowPitch), window) << name_of(entry);
    EXPECT_EQ(peek_bytes(depth_at(1, 0), 40), depth) << name_of(entry);
    EXPECT_EQ(SpanState::u_accumulator.get(), 0xA0000100u) << name_of(entry);
    EXPECT_EQ(SpanState::v_accumulator.get(), 0x40000200u) << name_of(entry);
    EXPECT_EQ(SpanState::light_accumulator.get(), walks_light(entry.kind) ? 0xE0000300u : 7u)
        << name_of(entry);
    EXPECT_EQ(SpanState::fog_accumulator.get(), walks_fog(entry.kind) ? 0x80000400u : 8u)
        << name_of(entry);
  }
}

// A pixel of texel 0 in kinds 10 to 18: entry 0 of the light row is 0x21,
// entry 0 of the fog row 0x42 and its entry 0x21 0x63.
TEST_F(SpanColour, ATexelOf0IsDrawnLikeAnyOtherInKinds10To18) {
  for (std::uint32_t at = 0; at < kRunBytes; ++at) wr8(kTexture + at, 0);
  const Scanline line = scanline(0, 3);
  wr8(line.light_row, 0x21);
  wr8(line.fog_row, 0x42);
  wr8(line.fog_row + 0x21, 0x63);
  for (const SpanEntry& entry : span_routines()) {
    if (entry.kind <= 9 || entry.kind > 18) continue;
    const unsigned base_kind = entry.kind - 9;
    const bool light = base_kind == 1 || base_kind == 2 || base_kind == 3 || base_kind == 4 ||
                       base_kind == 7 || base_kind == 8;
    const bool fog = base_kind <= 6;
    const std::uint8_t colour = fog ? (light ? 0x63 : 0x42) : light ? 0x21 : 0;
    for (std::uint32_t column = 0; column < 3; ++column) wr32(depth_at(1, column), 0);
    const std::uint32_t pixel = pixel_at(entry.group, 1, 1);
    const std::uint8_t background = rd8(pixel);
    draw(entry, triangle_of({line}));
    const std::uint8_t expected =
        entry.group % 2 == 0
            ? colour
            : rd8(kInverseColourTable + rd16(kTranslucencyRowA + 2u * background) +
                  rd16(kTranslucencyRowB + 2u * colour));
    EXPECT_EQ(rd8(pixel), expected) << name_of(entry);
    if (entry.group <= 4) {
      EXPECT_EQ(rd32(depth_at(1, 1)), 1u) << name_of(entry);
    }
  }
}

// The depth entry of the pixel holds 0x11 and the texel pointer points at
// it; the pixel's depth is 0x22. A texel read before the depth store sees
// 0x11, one read after it 0x22.
TEST_F(SpanColour, KindsReadTheTexelBeforeOrAfterTheDepthStoreAsTheirPipelineSays) {
  struct Case {
    unsigned kind;
    std::uint8_t drawn;
  };
  for (const Case c : {Case{9, 0x11}, Case{14, 0x11}, Case{15, 0x11}, Case{18, 0x22}, Case{10, 0x22}}) {
    for (std::uint32_t at = 0; at < kColourTableRowBytes; ++at) wr8(kFogRows + at, static_cast<std::uint8_t>(at));
    wr32(depth_at(1, 0), 0x11);
    Triangle triangle = triangle_of({scanline(0, 1)});
    Scanline& line = triangle.scanlines[0];
    line.depth = 0x22;
    line.texel = depth_at(1, 0);
    line.fog_row = c.kind == 14 || c.kind == 10 ? kFogTable : kFogRows;
    line.light_row = kFogRows;
    draw(span_entry(4, c.kind), triangle);
    EXPECT_EQ(rd8(window_at(1, 0)), c.drawn) << "kind " << c.kind;
  }
}

// The neutral fog row is recognised by its address: a copy of it elsewhere
// is looked up like any other row.
TEST_F(SpanColour, TheNeutralFogRowIsLeftOutOnlyByKinds1_3_5_10_12_14_21WithoutBlendingAndByItsAddressOnly) {
  constexpr std::uint32_t kCopy = kFogRows + 0x1000;
  for (std::uint32_t at = 0; at < kColourTableRowBytes; ++at) wr8(kCopy + at, rd8(kFogTable + at));
  const Bytes background = peek_bytes(kWindow, 4 * kWindowPitch);
  for (const SpanEntry& entry : span_routines()) {
    const bool shortcut = takes_neutral_fog_shortcut(entry);
    std::vector<Bytes> drawn;
    for (const std::uint32_t fog_row : {kFogTable, kCopy}) {
      poke_bytes(kWindow, background);
      for (std::uint32_t column = 0; column < 16; ++column) wr32(depth_at(1, column), 0);
      Triangle triangle = triangle_of({scanline(0, 16)});
      triangle.scanlines[0].fog_row = fog_row;
      draw(entry, triangle);
      drawn.push_back(peek_bytes(kWindow, 4 * kWindowPitch));
    }
    EXPECT_EQ(drawn[0] != drawn[1], shortcut) << name_of(entry);
  }
}

// The light row adds 3, the fog rows (the neutral one and a copy) flip bits.
TEST_F(SpanColour, TheShortcutWithoutTheFogLookupWritesTheLightRowsValueAndIsChosenPerSpan) {
  constexpr std::uint32_t kCopy = kFogRows + 0x1000;
  for (std::uint32_t at = 0; at < kColourTableRowBytes; ++at) {
    wr8(kFogTable + at, static_cast<std::uint8_t>(at ^ 0x55));
    wr8(kCopy + at, static_cast<std::uint8_t>(at ^ 0x55));
    wr8(kLightRows + at, static_cast<std::uint8_t>(at + 3));
  }
  for (std::uint32_t k = 0; k < 4; ++k) wr8(kTexture + k, static_cast<std::uint8_t>(10 + k));
  Triangle triangle = triangle_of({scanline(0, 4), scanline(0, 4), scanline(0, 4)});
  const std::uint32_t rows[] = {kFogTable, kCopy, kFogTable};
  for (std::size_t i = 0; i < 3; ++i) {
    triangle.scanlines[i].light_row = kLightRows;
    triangle.scanlines[i].fog_row = rows[i];
    triangle.scanlines[i].texel = kTexture;
  }
  // The switch routines among them run their case body of mode 0.
  for (const auto& [group, kind] : {std::pair{8u, 1u}, {4u, 10u}, {8u, 12u}, {2u, 14u}, {6u, 5u}}) {
    const std::uint8_t add = kind == 14 || kind == 5 ? 0 : 3;
    for (std::uint32_t row = 1; row <= 3; ++row)
      for (std::uint32_t column = 0; column < 4; ++column) wr32(depth_at(row, column), 0);
    draw(span_entry(group, kind), triangle);
    for (std::uint32_t row = 1; row <= 3; ++row) {
      Bytes expected;
      for (std::uint8_t t = 10; t < 14; ++t)
        expected.push_back(static_cast<std::uint8_t>(row == 2 ? (t + add) ^ 0x55 : t + add));
      Bytes drawn;
      for (std::uint32_t column = 0; column < 4; ++column) drawn.push_back(rd8(pixel_at(group, row, column)));
      EXPECT_EQ(drawn, expected) << "group " << group << " kind " << kind << " row " << row;
    }
  }
}

// Each byte of the light and fog runs names its row, so a pixel of texel 1
// shows which row it was looked up in.
TEST_F(SpanColour, AWalkedRowMovesByItsStepAndOneRowMorePerCarryFromThePixelsPosition) {
  struct Case {
    std::uint32_t fraction, fraction_step, row_step;
    std::vector<int> rows;  // of pixels 0 to 5, from the scanline's row
  };
  const Case cases[] = {
      {0x80000000, 0x80000000, 256, {0, 2, 3, 5, 6, 8}},
      {0xFFFFFFFF, 1, 0, {0, 1, 1, 1, 1, 1}},
      {0xFFFFFFFF, 1, 512, {0, 3, 5, 7, 9, 11}},
      {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0}},
      {0, 0, 0xFFFFFF00, {0, -1, -2, -3, -4, -5}},
      {0xC0000000, 0x40000000, 0xFFFFFF00, {0, 0, -1, -2, -3, -3}},
  };
  for (const std::uint32_t run : {kLightRows, kFogRows}) {
    for (std::uint32_t at = 0; at < kRunBytes; ++at) wr8(run + at, static_cast<std::uint8_t>(at >> 8));
  }
  for (std::uint32_t at = 0; at < 8; ++at) wr8(kTexture + at, 1);
  const std::uint32_t middle_row = kRunBytes / 2 / kColourTableRowBytes;
  // Kinds 8 and 17 walk the light row alone, kinds 6 and 15 the fog row
  // alone.
  for (const unsigned kind : {8u, 6u, 17u, 15u}) {
    for (const Case& c : cases) {
      Triangle triangle = triangle_of({scanline(0, 6)});
      Scanline& line = triangle.scanlines[0];
      line.texel = kTexture;
      line.light_fraction = c.fraction;
      line.fog_fraction = c.fraction;
      triangle.steps.texel = 0;
      triangle.steps.light_rows = triangle.steps.fog_rows = c.row_step;
      triangle.steps.light_fraction = triangle.steps.fog_fraction = c.fraction_step;
      draw(span_entry(8, kind), triangle);
      Bytes expected;
      for (const int row : c.rows) expected.push_back(static_cast<std::uint8_t>(middle_row + row));
      EXPECT_EQ(first_pixels(6), expected) << "kind " << kind << std::hex << ", fraction " << c.fraction;
      const std::uint32_t fraction = c.fraction + 6 * c.fraction_step;
      EXPECT_EQ(walks_light(kind) ? SpanState::light_accumulator.get() : SpanState::fog_accumulator.get(),
                fraction);
    }
  }
}

// Each texel shows its offset from the scanline's texel, plus 17.
TEST_F(SpanColour, TheTexelMovesByItsStepPlusOneForAUCarryAndTheRowLengthForAVCarry) {
  struct Case {
    std::uint32_t u, u_step, v, v_step, texel_step, v_carry;
    std::vector<int> offsets;  // of pixels 0 to 3
  };
  const Case cases[] = {
      {0x80000000, 0x80000000, 0, 0, 1, 16, {0, 2, 3, 5}},
      {0, 0, 0x80000000, 0x80000000, 1, 16, {0, 17, 18, 35}},
      {0x80000000, 0x80000000, 0x80000000, 0x80000000, 1, 16, {0, 18, 19, 37}},
      {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 3, 16, {0, 3, 6, 9}},
      {0, 0, 0, 0, 0xFFFFFFFF, 16, {0, -1, -2, -3}},
      {0, 0, 0x80000000, 0x80000000, 0, 0xFFFFFFF8, {0, -8, -8, -16}},
  };
  const std::uint32_t origin = kTexture + kRunBytes / 2;
  for (int k = -16; k < 200; ++k) wr8(origin + static_cast<std::uint32_t>(k), static_cast<std::uint8_t>(k + 17));
  for (const Case& c : cases) {
    Triangle triangle = triangle_of({scanline(0, 4)});
    triangle.scanlines[0].u_fraction = c.u;
    triangle.scanlines[0].v_fraction = c.v;
    triangle.steps.u_fraction = c.u_step;
    triangle.steps.v_fraction = c.v_step;
    triangle.steps.texel = c.texel_step;
    triangle.steps.v_carry = c.v_carry;
    draw(span_entry(8, 9), triangle);
    Bytes expected;
    for (const int offset : c.offsets) expected.push_back(static_cast<std::uint8_t>(offset + 17));
    EXPECT_EQ(first_pixels(4), expected) << std::hex << c.u << " " << c.v;
    EXPECT_EQ(SpanState::u_accumulator.get(), c.u + 4 * c.u_step);
    EXPECT_EQ(SpanState::v_accumulator.get(), c.v + 4 * c.v_step);
  }
}

// Blending: the colour code of the pixel underneath (its whole byte as the
// index) plus that of the new colour, looked up in the inverse table.
class SpanBlend : public SpanColour {
 protected:
  static constexpr std::uint8_t kTexel = 9;

  void SetUp() override {
    SpanColour::SetUp();
    wr8(kTexture + kRunBytes / 2, kTexel);
    wr8(kTexture + kRunBytes / 2 + 1, kTexel);
    wr16(kTranslucencyRowB + 2 * kTexel, 0x10);
    const std::pair<std::uint8_t, std::uint16_t> under[] = {{50, 0x100}, {200, 0x200}, {77, 0x7FF0}};
    for (const auto& [background, code] : under) wr16(kTranslucencyRowA + 2 * background, code);
    wr16(kTranslucencyRowA - 2 * 56, 0x300);  // where a signed 200 would lead
    wr8(kInverseColourTable + 0x110, 11);
    wr8(kInverseColourTable + 0x210, 22);
    wr8(kInverseColourTable + 0x310, 33);
    wr8(kInverseColourTable + 0x8000, 44);  // past the table: the sum is not masked
    wr8(kInverseColourTable, 55);
  }
};

TEST_F(SpanBlend, TheBackgroundByteIndexesItsTranslucencyRowWholeAndTheSumIsNotMasked) {
  struct Case {
    std::uint8_t background, out;
  };
  for (const Case c : {Case{50, 11}, Case{200, 22}, Case{77, 44}}) {
    wr8(window_at(1, 0), c.background);
    draw(span_entry(7, 9), triangle_of({scanline(0, 1)}));
    EXPECT_EQ(rd8(window_at(1, 0)), c.out) << int{c.background};
  }
}

TEST_F(SpanBlend, ADoubledPixelBlendsItsTopLeftBackgroundIntoAll4Bytes) {
  // 3D row 1 is window rows 2 and 3; the second pixel's block starts 2 on.
  poke_bytes(window_at(2, 0), {50, 200, 200, 77});
  poke_bytes(window_at(3, 0), {77, 77, 50, 50});
  draw(span_entry(5, 9), triangle_of({scanline(0, 2)}));
  EXPECT_EQ(peek_bytes(window_at(2, 0), 4), (Bytes{11, 11, 22, 22}));
  EXPECT_EQ(peek_bytes(window_at(3, 0), 4), (Bytes{11, 11, 22, 22}));
}

// Kinds 8 and 17 walk the light row alone, transparent and opaque.
TEST_F(SpanColour, LookupsAndWalksWrapAroundTheGuestAddressSpace) {
  wr8(0x10, 0x5A);
  wr8(0x110, 0x6B);
  wr8(kTexture, 0x90);
  Triangle triangle = triangle_of({scanline(0, 2)});
  triangle.scanlines[0].texel = kTexture;
  triangle.scanlines[0].light_row = 0xFFFFFF80;
  triangle.steps.texel = 0;
  triangle.steps.light_rows = 0x100;
  for (const unsigned kind : {8u, 17u}) {
    poke_bytes(window_at(1, 0), {0, 0});
    draw(span_entry(8, kind), triangle);
    EXPECT_EQ(first_pixels(2), (Bytes{0x5A, 0x6B})) << "kind " << kind;
  }
}

}  // namespace
