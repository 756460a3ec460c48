/*
 * Checks what the palette routines write to the DAC ports and to guest memory. Each test pokes a
 * palette or fills the DAC, calls the game function while a port trace records, and then compares
 * the trace, the DAC read back and the guest tables with values worked out here. The helpers
 * convert between the two layouts in use: triples, as the DAC takes them, and three planes of 256
 * bytes. A trace must exist before the call it is to observe, and the number of data bytes is
 * asserted before single uploads are cut out of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/render_buffers.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/render3d/test_palettes.h"
#include "tests/support/port_trace.h"

namespace {

constexpr std::uint16_t kTestDacReadIndex = 0x3C7;
constexpr std::uint16_t kTestDacWriteIndex = 0x3C8;
constexpr std::uint16_t kTestDacData = 0x3C9;
constexpr std::uint16_t kTestInputStatus = 0x3DA;
// 256 entries of three levels each, whether laid out as triples or as planes.
constexpr std::uint32_t kUploadBytes = 768;

class RenderPalette : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    // The base set-up has to come first, as the scratch buffers and the window are its work. The
    // inverse table test replaces this work buffer pointer in each of its cases.
    RenderBuffers::work_buffer.set(guest_buffer(RenderBuffers::kWorkBufferBytes));
    palette_address_ = guest_buffer(kUploadBytes);
    poke_palette(palette_address_, random_palette_with_duplicates());
  }

  std::uint32_t palette_address_ = 0;
};

// The DAC's 256 entries as game code reads them back through its ports.
std::vector<std::uint8_t> dac_through_ports() {
  std::vector<std::uint8_t> levels;
  // Selecting entry 0 once is enough: the DAC moves on to the next entry after every third data
  // read, so 768 reads yield all triples in order.
  rt_port_out_byte(kTestDacReadIndex, 0, 0);
  for (std::uint32_t i = 0; i < kUploadBytes; ++i) levels.push_back(rt_port_in_byte(kTestDacData, 0));
  return levels;
}

std::vector<std::uint8_t> shifted_down(std::vector<std::uint8_t> bytes) {
  // Eight-bit levels become the DAC's six-bit ones, so 255 gives 63. The vector is passed by
  // value, which leaves the caller's copy as it was.
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(byte >> 2);
  return bytes;
}

// How many uploads (entry 0 selected for writing) come after a wait for the
// start of a retrace since the previous one: a status read with the retrace
// bit clear, then one with it set.
std::size_t uploads_after_a_retrace(const std::vector<PortAccess>& accesses) {
  std::size_t uploads = 0;
  bool seen_clear = false;
  bool waited = false;
  for (const PortAccess& access : accesses) {
    if (access.port == kTestInputStatus) {
      const bool retrace = (access.value & 0x08) != 0;
      // A set bit counts only after a clear one, since a wait that begins inside a retrace has not
      // seen its start. Status values 8, 0, 8 before an upload make a wait; a lone 8 does not.
      seen_clear = seen_clear || !retrace;
      waited = waited || (retrace && seen_clear);
    } else if (access.port == kTestDacWriteIndex && access.value == 0) {
      if (waited) ++uploads;
      // Both flags start again at each upload, so one wait cannot serve two uploads. Selecting
      // entries 1 to 255 leaves them alone, as that happens within an upload.
      seen_clear = false;
      waited = false;
    }
  }
  return uploads;
}

// The 768 bytes of upload `k` among the DAC data written.
std::vector<std::uint8_t> upload(const std::vector<std::uint8_t>& data, std::size_t k) {
  // The data must hold at least k + 1 whole uploads, which callers assert first. Upload 99 starts
  // at byte 76032 of 76800.
  const auto first = data.begin() + static_cast<std::ptrdiff_t>(k * kUploadBytes);
  return {first, first + kUploadBytes};
}

// The planes of the palette (all red levels, then green, then blue).
std::vector<std::uint8_t> planes_of(const std::vector<std::uint8_t>& triples) {
  std::vector<std::uint8_t> planes(kUploadBytes);
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Level c of entry i moves from 3 * i + c to 256 * c + i: the green of entry 2 goes from byte
    // 7 to byte 258.
    for (std::uint32_t c = 0; c < 3; ++c) planes[256 * c + i] = triples[3 * i + c];
  }
  return planes;
}

}  // namespace

TEST_F(RenderPalette, TheDacHoldsThePaletteInSixBitsEachEntrySelectedBeforeItsLevels) {
  const PortTrace trace;
  game_call<GameFn::set_render_palette>(palette_address_);
  const std::vector<std::uint8_t> palette = peek_bytes(palette_address_, kUploadBytes);
  // Reading back adds accesses to the live trace, but it selects through the read index port, so
  // the counts of uploads and write indexes below are unaffected.
  EXPECT_EQ(dac_through_ports(), shifted_down(palette));
  EXPECT_EQ(uploads_after_a_retrace(trace.accesses()), 1u);
  const std::vector<std::uint8_t> indexes = trace.written_to(kTestDacWriteIndex);
  // One selection per entry, where a single one followed by 768 data bytes would also fill the
  // DAC. The size is asserted because the loop indexes up to 255.
  ASSERT_EQ(indexes.size(), 256u);
  for (std::uint32_t i = 0; i < 256; ++i) EXPECT_EQ(indexes[i], i);
  // The palette copy's three planes lie one after the other.
  EXPECT_EQ(peek_bytes(kPaletteCopy.red, kUploadBytes), planes_of(palette));
  // These planes are checked through their three separate addresses, so nothing here relies on
  // their being adjacent.
  for (std::uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(rd8(kPalettePlanes.red + i), palette[3 * i]);
    EXPECT_EQ(rd8(kPalettePlanes.green + i), palette[3 * i + 1]);
    EXPECT_EQ(rd8(kPalettePlanes.blue + i), palette[3 * i + 2]);
  }
}

TEST_F(RenderPalette, TheFadeMakesAHundredUploadsFromThePlanesDownToBlack) {
  const std::uint32_t planes = guest_buffer(kUploadBytes);
  // The bytes are random, so it does not matter that they are poked as a palette: the fade is
  // handed them as three planes, and the expected levels are read in that layout too.
  poke_palette(planes, random_palette_with_duplicates());
  const std::vector<std::uint8_t> levels = peek_bytes(planes, kUploadBytes);
  const PortTrace trace;
  game_call<GameFn::fade_planes_to_black>(planes, planes + 256, planes + 512);
  const std::vector<std::uint8_t> data = trace.written_to(kTestDacData);
  ASSERT_EQ(data.size(), 100 * kUploadBytes);
  EXPECT_EQ(trace.written_to(kTestDacWriteIndex).size(), 100 * 256u);
  EXPECT_EQ(uploads_after_a_retrace(trace.accesses()), 100u);
  // Uploads go entry by entry: entry i's red, green and blue come from
  // planes + i, + 256 + i and + 512 + i.
  EXPECT_EQ(planes_of(upload(data, 0)), shifted_down(levels));
  EXPECT_EQ(upload(data, 99), std::vector<std::uint8_t>(kUploadBytes, 0));
  for (std::size_t k = 1; k < 100; ++k) {
    const std::vector<std::uint8_t> before = upload(data, k - 1);
    const std::vector<std::uint8_t> now = upload(data, k);
    // No level may rise from one upload to the next, though it may stay the same, as a small level
    // must over a hundred steps.
    for (std::size_t i = 0; i < kUploadBytes; ++i) ASSERT_LE(now[i], before[i]) << k;
  }
  EXPECT_EQ(dac_through_ports(), std::vector<std::uint8_t>(kUploadBytes, 0));
}

TEST_F(RenderPalette, FadingOutTheDacFillsItsBufferFromTheDacFirst) {
  // All levels stay within 0 to 63 and the channels follow different patterns, so swapped channels
  // show up: entry 70 gets 6, 57 and 17.
  for (std::uint32_t i = 0; i < 256; ++i)
    rt_set_palette_entry(i, static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(63 - (i & 63)),
                         static_cast<std::uint8_t>(i >> 2));
  // Taken before the fade blackens the DAC, and before the trace begins.
  const std::vector<std::uint8_t> dac = dac_through_ports();
  const std::uint32_t buffer = guest_buffer(kUploadBytes);
  const PortTrace trace;
  game_call<GameFn::fade_out_dac_palette>(buffer);
  std::vector<std::uint8_t> times_four = dac;
  // The buffer holds levels on the eight-bit scale. The largest, 63, becomes 252 and still fits a
  // byte, and the shift down by two bits on upload restores the DAC's own value, so upload 0
  // equals the DAC as it was.
  for (std::uint8_t& level : times_four) level = static_cast<std::uint8_t>(level * 4);
  EXPECT_EQ(peek_bytes(buffer, kUploadBytes), planes_of(times_four));
  const std::vector<std::uint8_t> data = trace.written_to(kTestDacData);
  ASSERT_EQ(data.size(), 100 * kUploadBytes);
  EXPECT_EQ(upload(data, 0), dac);
  EXPECT_EQ(upload(data, 99), std::vector<std::uint8_t>(kUploadBytes, 0));
}

TEST_F(RenderPalette, AnotherColourModeBuildsNoTableAndLeavesTheDacAlone) {
  kRenderWindow.colour_mode().set(1);
  struct Table {
    std::uint32_t address;
    std::uint32_t bytes;
  };
  const Table tables[] = {
      {kInverseColourTable, kInverseColourTableBytes},
      {kHalfBlendTable, kHalfBlendTableBytes},
      {kTranslucencyTable, kTranslucencyTableRows * kTranslucencyRowBytes},
      {kFogTable, kFogTableRows * kColourTableRowBytes},
      {kLightTable, kLightTableRows * kColourTableRowBytes},
  };
  for (const Table& table : tables) {
    // A marker value in every table byte, so that a table built in spite of the mode would show.
    for (std::uint32_t i = 0; i < table.bytes; ++i) wr8(table.address + i, 0xA5);
  }
  const PortTrace trace;
  game_call<GameFn::set_render_palette>(palette_address_);

  for (const Table& table : tables)
    EXPECT_EQ(peek_bytes(table.address, table.bytes), std::vector<std::uint8_t>(table.bytes, 0xA5));
  EXPECT_TRUE(trace.written_to(kTestDacWriteIndex).empty());
  EXPECT_TRUE(trace.written_to(kTestDacData).empty());
  EXPECT_EQ(FogColour::red.get(), 255);
  EXPECT_EQ(FogColour::green.get(), 255);
  EXPECT_EQ(FogColour::blue.get(), 255);
  // Three five-bit fields of 31 each, the code of full white.
  EXPECT_EQ(FogColour::code.get(), 0x7FFFu);
  EXPECT_EQ(LightLimits::red.get(), 255);
  EXPECT_EQ(LightLimits::blue_code.get(), 31);
  // The palette's copies and planes are still filled in this mode; only the tables and the DAC are
  // left out.
  const std::vector<std::uint8_t> planes = planes_of(peek_bytes(palette_address_, kUploadBytes));
  EXPECT_EQ(peek_bytes(kPaletteCopy.red, kUploadBytes), planes);
  EXPECT_EQ(peek_bytes(kPalettePlanes.green, 256),
            std::vector(planes.begin() + 256, planes.begin() + 512));
  // Entries are 16 bits wide, hence the doubled index. Red level 255 keeps its top five bits, 31,
  // placed at bit 10.
  EXPECT_EQ(rd16(ColourCodeTables::red + 2 * 255), 31u << 10);
}

TEST_F(RenderPalette, TheInverseBuildKeepsItsDistancesInTheWorkBufferElseTheWindowElseOnTheHost) {
  struct Case {
    const char* name;
    std::uint32_t work_buffer;
    std::uint32_t window;
    std::uint32_t scratch;  // where the distances go, 0: nowhere in the guest
  };
  const std::uint32_t work = guest_buffer(RenderBuffers::kWorkBufferBytes);
  const std::uint32_t window = guest_buffer(RenderBuffers::kWorkBufferBytes);
  const Case cases[] = {
      {"work buffer", work, window, work},
      {"window", 0, window, window},
      {"neither", 0, 0, 0},
  };
  const TestPalette palette = grey_ramp();
  poke_palette(palette_address_, palette);
  game_call<GameFn::load_render_palette>(palette_address_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The low 64 KB get a varied pattern because a null buffer pointer taken as an address would
    // put the distances there; the comparison after the build catches that.
    for (std::uint32_t a = 0; a < 0x10000; ++a) wr8(a, static_cast<std::uint8_t>(a * 7 + 3));
    for (const std::uint32_t area : {work, window}) {
      // 0x10000 bytes are one 16-bit distance for each of the 32768 colour codes. Untouched words
      // read 0xEEEE, which is -0x1112 as a signed number.
      for (std::uint32_t a = 0; a < 0x10000; ++a) wr8(area + a, 0xEE);
    }
    const std::vector<std::uint8_t> low_memory = peek_bytes(0, 0x10000);
    RenderBuffers::work_buffer.set(c.work_buffer);
    kRenderWindow.first_pixel().set(c.window);
    game_call<GameFn::build_inverse_colour_table>();

    EXPECT_EQ(peek_bytes(0, 0x10000), low_memory);
    // The table must come out the same wherever the distances were kept, so these codes are
    // checked in every case.
    for (const std::uint32_t code : {0u, 0x1234u, 0x7FFFu, 0x4210u})
      EXPECT_EQ(rd8(kInverseColourTable + code), nearest_entry(palette, code));
    for (const std::uint32_t area : {work, window}) {
      // Grey entry 8 sits on cell (1, 1, 1) at distance 0; (2, 1, 1) is 1 away.
      const bool used = area == c.scratch;
      EXPECT_EQ(rds16(area + 2 * code_of({8, 8, 8})), used ? 0 : -0x1112);
      EXPECT_EQ(rds16(area + 2 * code_of({16, 8, 8})), used ? 1 : -0x1112);
    }
  }
}
