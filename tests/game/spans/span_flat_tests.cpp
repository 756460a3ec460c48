// The flat kinds 19 to 25: the polygon's colour taken once per call, the
// rows that follow each scanline, the fills of the opaque groups without the
// depth test, and the blend of a span of one colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/colour_tables.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "tests/game/spans/span_test.h"
#include "tests/support/bytes.h"

namespace {

constexpr unsigned kFirstFlatKind = 19;
// The colour code whose palette index the tests look for, and that index.
constexpr std::uint32_t kFlatColourCode = 0x1234;
constexpr std::uint8_t kFlatIndex = 0x30;

std::vector<SpanEntry> flat_routines() {
  std::vector<SpanEntry> routines;
  for (const SpanEntry& entry : span_routines())
    if (entry.kind >= kFirstFlatKind) routines.push_back(entry);
  return routines;
}

bool fills(const SpanEntry& entry) {
  const bool one_colour = entry.kind == 19 || entry.kind == 23 || entry.kind == 25;
  return one_colour && (entry.group == 6 || entry.group == 8);
}

class SpanFlat : public SpanTest {
 protected:
  void SetUp() override {
    SpanTest::SetUp();
    wr8(kInverseColourTable + kFlatColourCode, kFlatIndex);
  }

  // A scanline of the test's colour whose rows map every index to itself.
  static Scanline identity_scanline(std::int32_t first, std::int32_t width) {
    Scanline line = scanline(first, width);
    line.colour = kFlatColourCode;
    for (std::uint32_t value = 0; value < kColourTableRowBytes; ++value) {
      wr8(line.light_row + value, static_cast<std::uint8_t>(value));
      wr8(line.fog_row + value, static_cast<std::uint8_t>(value));
    }
    return line;
  }
};

// Each scanline has rows of its own: its light row maps the test's index to
// 0x40 + row, its fog row that to 0x80 + row. The colour word changes from
// one scanline to the next and is taken only as the first one has it, bit
// 15 not counted.
TEST_F(SpanFlat, TheColourWordIsTakenOncePerCallWhileTheRowsFollowEachScanline) {
  struct Case {
    unsigned kind;
    std::vector<int> colours;  // of rows 1 to 3
  };
  const Case cases[] = {
      {19, {0x81, 0x82, 0x83}}, {20, {0x81, 0x82, 0x83}}, {21, {0x81, 0x82, 0x83}},
      {22, {0x81, 0x82, 0x83}}, {23, {0x41, 0x42, 0x43}}, {24, {0x41, 0x42, 0x43}},
      {25, {kFlatIndex, kFlatIndex, kFlatIndex}},
  };
  const std::uint32_t colour_words[] = {0x8000 | kFlatColourCode, 0x0777, 0xFFFF0000};
  Triangle triangle = triangle_of({});
  for (std::uint32_t row = 1; row <= 3; ++row) {
    Scanline line = scanline(0, 3);
    line.colour = colour_words[row - 1];
    line.light_row = kLightRows + 0x1000 * row;
    line.fog_row = kFogRows + 0x1000 * row;
    wr8(line.light_row + kFlatIndex, static_cast<std::uint8_t>(0x40 + row));
    wr8(line.fog_row + 0x40 + row, static_cast<std::uint8_t>(0x80 + row));
    triangle.scanlines.push_back(line);
  }
  for (const unsigned group : {4u, 6u, 8u}) {
    for (const Case& c : cases) {
      for (std::uint32_t at = 0; at < kDepthBytes; at += 4) wr32(kDepthBuffer + at, 0);
      draw(span_entry(group, c.kind), triangle);
      for (std::uint32_t row = 1; row <= 3; ++row) {
        for (std::uint32_t column = 0; column < 3; ++column)
          EXPECT_EQ(rd8(pixel_at(group, row, column)), c.colours[row - 1])
              << "group " << group << " kind " << c.kind << " row " << row;
      }
    }
  }
}

// Every byte of the window holds 0xEE; the span starts at 3D column 2.
TEST_F(SpanFlat, AFillWritesExactlyTheSpansBytesInOneOrTwoRows) {
  for (const SpanEntry& entry : flat_routines()) {
    if (!fills(entry)) continue;
    for (const std::int32_t width : {1, 3, 4, 5}) {
      for (std::uint32_t at = 0; at < kWindowBytes; ++at) wr8(kWindow + at, 0xEE);
      draw(entry, triangle_of({identity_scanline(2, width)}));
      const bool doubled = entry.group == 6;
      const std::uint32_t first = doubled ? 4 : 2;
      const std::uint32_t bytes = doubled ? 2 * width : width;
      Bytes expected(kWindowBytes, 0xEE);
      for (const std::uint32_t window_row : doubled ? std::vector<std::uint32_t>{2, 3}
                                                    : std::vector<std::uint32_t>{1}) {
        for (std::uint32_t at = 0; at < bytes; ++at)
          expected[window_row * kWindowPitch + first + at] = kFlatIndex;
      }
      EXPECT_EQ(peek_bytes(kWindow, kWindowBytes), expected) << name_of(entry) << " width " << width;
    }
  }
}

// Through ES, upwards whatever the direction flag, and on at guest address 0
// past the top of the address space.
TEST_F(SpanFlat, AFillStoresThroughTheExtraSegmentUpwardsAndWrapsAtTheTop) {
  struct Case {
    std::uint32_t es_base, screen_row;
    std::uint32_t direction_flag;
    // The stretches of guest memory written: first byte and length.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
  };
  const Case cases[] = {
      {0x40, window_at(1, 0), 0, {{window_at(1, 0x40), 8}}},
      {0, window_at(1, 0), 1, {{window_at(1, 0), 8}}},
      {0, 0xFFFFFFFC, 0, {{0xFFFFFFFC, 4}, {0, 4}}},
  };
  for (const Case& c : cases) {
    fill_random(0, 0x10);
    fill_random(window_at(1, 0), 0x100);
    fill_random(0xFFFFFFF0, 0x10);
    set_up(triangle_of({identity_scanline(0, 8)}), 8);
    SpanState::screen_row.set(c.screen_row);
    g_cpu.es_base = c.es_base;
    g_cpu.DF = c.direction_flag;
    run(span_entry(8, 25));
    g_cpu.es_base = 0;
    g_cpu.DF = 0;
    for (const auto& [start, bytes] : c.written) {
      EXPECT_EQ(peek_bytes(start, bytes), Bytes(bytes, kFlatIndex)) << std::hex << start;
      if (start != 0) {
        EXPECT_NE(rd8(start - 1), kFlatIndex) << std::hex << start;
      }
      if (start + bytes != 0) {
        EXPECT_NE(rd8(start + bytes), kFlatIndex) << std::hex << start;
      }
    }
  }
}

// The backgrounds 50, 200 and 77 take the words 0x100, 0x200 and 0x300 of
// the row for the pixel on screen; the colour's word is 0x10.
TEST_F(SpanFlat, ABlendedSpanOfOneColourReadsEachPixelsOwnBackground) {
  const std::uint8_t backgrounds[] = {50, 200, 77};
  const std::uint16_t words[] = {0x100, 0x200, 0x300};
  for (std::size_t k = 0; k < 3; ++k) {
    wr16(kTranslucencyRowA + 2 * backgrounds[k], words[k]);
    wr8(kInverseColourTable + words[k] + 0x10, static_cast<std::uint8_t>(11 * (k + 1)));
  }
  wr16(kTranslucencyRowB + 2 * kFlatIndex, 0x10);
  for (const SpanEntry& entry : flat_routines()) {
    if (entry.group % 2 == 0) continue;
    for (std::uint32_t column = 0; column < 3; ++column) {
      wr8(pixel_at(entry.group, 1, column), backgrounds[column]);
      wr32(depth_at(1, column), 0);
    }
    draw(entry, triangle_of({identity_scanline(0, 3)}));
    const Bytes drawn = {rd8(pixel_at(entry.group, 1, 0)), rd8(pixel_at(entry.group, 1, 1)),
                         rd8(pixel_at(entry.group, 1, 2))};
    EXPECT_EQ(drawn, (Bytes{11, 22, 33})) << name_of(entry);
  }
}

// The second scanline's row for the new colour gives the test's index the
// word 0x20 in place of 0x10: kind 25 keeps the word of the first.
TEST_F(SpanFlat, TheBlendsWordOfTheColourIsTakenPerCallInKind25AndPerSpanOtherwise) {
  constexpr std::uint32_t kOtherRow = kTranslucencyRowB + kTranslucencyRowBytes;
  wr16(kTranslucencyRowA + 2 * 50, 0x100);
  wr16(kTranslucencyRowB + 2 * kFlatIndex, 0x10);
  wr16(kOtherRow + 2 * kFlatIndex, 0x20);
  wr8(kInverseColourTable + 0x110, 11);
  wr8(kInverseColourTable + 0x120, 22);
  Scanline second = identity_scanline(0, 1);
  second.translucency_new = kOtherRow;
  for (const SpanEntry& entry : flat_routines()) {
    if (entry.group % 2 == 0) continue;
    for (std::uint32_t row = 1; row <= 2; ++row) {
      wr8(pixel_at(entry.group, row, 0), 50);
      wr32(depth_at(row, 0), 0);
    }
    draw(entry, triangle_of({identity_scanline(0, 1), second}));
    EXPECT_EQ(rd8(pixel_at(entry.group, 1, 0)), 11) << name_of(entry);
    EXPECT_EQ(rd8(pixel_at(entry.group, 2, 0)), entry.kind == 25 ? 11 : 22) << name_of(entry);
  }
}

// The empty scanline's rows lie in guest memory that nothing has touched
// yet, which the first read would commit. (Kind 25 takes the blend's word of
// its colour at entry, whatever the first scanline's width.)
TEST_F(SpanFlat, AnEmptyScanlineReadsNoRow) {
  constexpr std::uint32_t kUntouched = 0x20000000;
  Scanline empty = identity_scanline(4, 0);
  empty.light_row = kUntouched;
  empty.fog_row = kUntouched + 0x100;
  for (const SpanEntry& entry : flat_routines())
    draw(entry, triangle_of({empty, identity_scanline(0, 2)}));
  EXPECT_EQ(log_count("committed guest page at 2000"), 0u);
  empty.x_right = column_edge(5);
  draw(span_entry(8, 19), triangle_of({empty}));
  EXPECT_EQ(log_count("committed guest page at 2000"), 1u) << "a drawn span reads them";
}

std::uint32_t g_flat_pixels_at_poll = 0;

void count_filled_pixels_at_poll() {
  g_flat_pixels_at_poll = 0;
  for (std::uint32_t row = 1; row <= 2; ++row)
    for (std::uint32_t column = 0; column < 200; ++column)
      g_flat_pixels_at_poll += rd8(SpanTest::kWindow + row * SpanTest::kWindowPitch + column) ==
                               kFlatIndex;
}

// A poll asked for before the call is served after the first scanline.
TEST_F(SpanFlat, AFillHasNoPollInsideItOnlyTheOneBetweenScanlines) {
  const ScopedGameFunction handler(
      GameFn::keyboard_irq_handler,
      &game_function<&count_filled_pixels_at_poll, ReturnFrame::interrupt>);
  rt_set_pm_vector(kKeyboardVector, guest_address_of(GameFn::keyboard_irq_handler));
  push_keyboard_scan_code(0x1E);
  for (std::uint32_t row = 1; row <= 2; ++row)
    for (std::uint32_t column = 0; column < 200; ++column) wr8(window_at(row, column), 0);
  set_up(triangle_of({identity_scanline(0, 200), identity_scanline(0, 200)}), 8);
  g_poll_flag.store(1);
  game_call<GameFn::span_group8_kind19>();
  EXPECT_EQ(g_flat_pixels_at_poll, 200u);
}

}  // namespace
