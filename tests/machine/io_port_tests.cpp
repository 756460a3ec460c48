/*
 * Port emulation is judged by what a guest program could notice: palette writes are checked in
 * g_dac_palette, reads by their answer, and unemulated ports by their log lines. The palette ports
 * keep state, since writing an index decides where the next red, green, blue triple starts, so the
 * order of accesses matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/monochrome_adapter.h"
#include "tests/machine/interrupt_test.h"

namespace {

using IoPorts = InterruptTest;


void out(std::uint16_t port, std::uint8_t value) { rt_port_out_byte(port, value, kCallSite); }
std::uint8_t in(std::uint16_t port) { return rt_port_in_byte(port, kCallSite); }

void expect_entry(unsigned index, DacColour expected) {
  const DacColour& entry = g_dac_palette.entries[index];
  EXPECT_EQ(entry.red, expected.red) << index;
  EXPECT_EQ(entry.green, expected.green) << index;
  EXPECT_EQ(entry.blue, expected.blue) << index;
}

}  // namespace

TEST_F(IoPorts, PaletteEntryKeepsSixBitsOfEachComponentAndMarksThePaletteDirty) {
  g_dac_palette.dirty = false;
  // Index 0x105 keeps its low eight bits, 5. Masking with 0x3F leaves 0xFF as 0x3F and 0x40 as 0.
  rt_set_palette_entry(0x105, 0xFF, 0x40, 0x3F);
  expect_entry(5, {0x3F, 0x00, 0x3F});
  EXPECT_TRUE(g_dac_palette.dirty);
}

TEST_F(IoPorts, SixDacDataWritesSetTwoEntriesFromTheWriteIndex) {
  out(0x3C8, 5);
  // 0x46 loses its top bits and is stored as 6, and the index moves on after each third byte.
  for (std::uint8_t value : {1, 2, 3, 4, 5, 0x46}) out(0x3C9, value);
  expect_entry(5, {1, 2, 3});
  expect_entry(6, {4, 5, 6});
}

TEST_F(IoPorts, WritingTheWriteIndexMidTripleStartsTheTripleAgainAndTheIndexWraps) {
  out(0x3C8, 255);
  out(0x3C9, 9);
  out(0x3C9, 9);
  // Drops the two pending bytes; otherwise the 10 below would have completed the old triple as its
  // blue.
  out(0x3C8, 255);
  for (std::uint8_t value : {10, 11, 12, 13, 14, 15}) out(0x3C9, value);
  expect_entry(255, {10, 11, 12});
  expect_entry(0, {13, 14, 15});
}

TEST_F(IoPorts, DacReadsGiveRedGreenBlueAndWrapToTheFirstEntry) {
  rt_set_palette_entry(255, 21, 22, 23);
  rt_set_palette_entry(0, 31, 32, 33);
  out(0x3C7, 255);
  std::vector<std::uint8_t> read;
  for (int i = 0; i < 4; ++i) read.push_back(in(0x3C9));
  EXPECT_EQ(read, (std::vector<std::uint8_t>{21, 22, 23, 31}));
  // Without a restart the next read would answer the green of entry 0, 32.
  out(0x3C7, 0);  // restarts the triple too
  EXPECT_EQ(in(0x3C9), 31);
}

TEST_F(IoPorts, OutWordWritesItsHighByteToTheNextPort) {
  rt_port_out_word(0x3C8, 0x2A07, kCallSite);  // index 7, then red
  out(0x3C9, 0x2B);
  out(0x3C9, 0x2C);
  expect_entry(7, {0x2A, 0x2B, 0x2C});
}

TEST_F(IoPorts, EmulatedReadsAnswerWithoutLogging) {
  EXPECT_EQ(in(0x61), 0x20);
  EXPECT_EQ(in(0x64), 0x1C);
  const std::uint8_t first = in(0x3DA);
  EXPECT_EQ(first ^ in(0x3DA), 0x09);  // the retrace bits flip on every read
  EXPECT_TRUE(first == 0x09 || first == 0x00);
  for (std::uint16_t port : {0x20, 0x21, 0xA0, 0xA1}) out(port, 0x20);
  EXPECT_EQ(log_count("port "), 0u);
}

TEST_F(IoPorts, UnemulatedPortsAnswerAllOnesAndAreLoggedOncePerDirection) {
  EXPECT_EQ(in(0x3B5), 0xFF);
  // A second call site gives no new line: a use is known by its port and direction.
  EXPECT_EQ(rt_port_in_byte(0x3B5, kCallSite + 4), 0xFF);
  out(0x3B5, 1);
  out(0x3B5, 2);
  EXPECT_EQ(rt_port_in_wide(0x3B4, kCallSite), 0xFFFFFFFFu);
  rt_port_out_dword(0x3B4, 0x12345678, kCallSite);
  EXPECT_EQ(log_count("port in 03b5 first used at 00410100\n"), 1u);
  EXPECT_EQ(log_count("port out 03b5 first used at 00410100\n"), 1u);
  EXPECT_EQ(log_count("port in 03b4 first used at 00410100\n"), 1u);
  EXPECT_EQ(log_count("port out 03b4 first used at 00410100\n"), 1u);
  EXPECT_EQ(log_count("port "), 4u);
}

TEST_F(IoPorts, AFullPortLogLogsEveryUseOfAKeyItCouldNotRemember) {
  PortUseLog log;
  for (std::uint32_t key = 0; key < 64; ++key) EXPECT_TRUE(log.should_log(key));
  EXPECT_FALSE(log.should_log(0));
  EXPECT_FALSE(log.should_log(63));
  // The log holds 64 keys, so key 64 is not remembered and is reported again.
  EXPECT_TRUE(log.should_log(64));
  EXPECT_TRUE(log.should_log(64));
}

// A program finds the monochrome adapter by writing a CRT register and
// reading it back; without the adapter its ports are unmodelled.
TEST_F(IoPorts, TheMonochromeAdaptersControllerKeepsItsRegistersOnlyWhileItIsPresent) {
  unset_env("MX_MONOCHROME");
  out(0x3B4, 0x0F);
  out(0x3B5, 0x2A);
  EXPECT_EQ(in(0x3B5), 0xFF);

  set_env("MX_MONOCHROME", "1");
  out(0x3B4, 0x0F);
  out(0x3B5, 0x2A);
  out(0x3B4, 0x2E);  // five bits of index: register 0x0E
  out(0x3B5, 0x07);
  out(0x3B4, 0x0F);
  EXPECT_EQ(in(0x3B5), 0x2A);
  out(0x3B4, 0x0E);
  EXPECT_EQ(in(0x3B5), 0x07);
  EXPECT_EQ(in(0x3B4), 0xFF);  // the index port is write-only
  unset_env("MX_MONOCHROME");
}

TEST_F(IoPorts, TheMonochromeTextScreenShowsAsLinesOfCharactersThenOfAttributes) {
  // Characters 0, 177 and 219 appear as `, % and @, while a genuine % shows as ?, as does 0x80. Of
  // the attributes, 0x07 shows as n, 0x70 as r and 0x0F as ?.
  const std::uint8_t cells[] = {'A', 0x07, 0, 0x70, 177, 0x0F, 219, 0x07, '%', 0x07, 0x80, 0x07};
  for (std::uint32_t i = 0; i < sizeof cells; ++i) wr8(0xB0000 + i, cells[i]);
  wr8(0xB0000 + 24 * 160 + 79 * 2, '~');
  const std::string text = monochrome_screen_text();
  // Each of the 50 rows is 80 cells and a newline, with one blank line between the halves: 50 * 81
  // + 1 = 4051.
  ASSERT_EQ(text.size(), 51u * 81u - 80u);
  EXPECT_EQ(text.substr(0, 6), "A`%@??");
  EXPECT_EQ(text.substr(24 * 81 + 79, 3), "~\n\n");
  EXPECT_EQ(text.substr(25 * 81 + 1, 6), "nr?nnn");
}
