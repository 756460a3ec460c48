/*
 * Checks the routines that load colours into the emulated DAC, both by the port traffic they cause
 * and by the entries the DAC holds afterwards. The fixture puts a 768-byte palette in guest
 * memory; a test runs a load through game_call while a PortTrace records accesses, and traffic()
 * condenses that record into a few lines to compare. Other tests load or read the DAC through the
 * video BIOS, where the colours do not show up as port writes, and move the pointer in the middle
 * of a load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "game/screen/vga_palette.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"
#include "tests/game/screen/cursor_fakes.h"
#include "tests/game/screen/screen_test.h"
#include "tests/support/port_trace.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kGuestPalette = 0x00740000;
constexpr std::uint32_t kPackets = 0x00750000;
constexpr std::uint16_t kPicMask = 0x21;

// The mask keeps each component in the DAC's 6-bit range. Because 5 is odd, 64 successive bytes
// all differ, so a load that starts at the wrong offset shows up: offsets 0, 1 and 13 give 1, 6
// and 2 (66 & 0x3F).
std::uint8_t palette_byte(std::uint32_t at) {
  return static_cast<std::uint8_t>((at * 5 + 1) & 0x3F);
}

// The port traffic in short: "wait" for each retrace wait (reads of the input
// status until the retrace bit was clear and then set), "index <n>" for each
// write of the DAC write index, "<n> data" for each run of DAC data writes,
// "mask <n>" for each write of the interrupt controller mask.
std::vector<std::string> traffic(const std::vector<PortAccess>& accesses) {
  std::vector<std::string> lines;
  bool seen_clear = false;
  std::size_t data = 0;
  // Closes the current run of data writes. A count of 0 adds no line, so it can be called before
  // each other access and once more at the end of the trace.
  const auto end_data = [&] {
    if (data != 0) lines.push_back(std::to_string(data) + " data");
    data = 0;
  };
  for (std::size_t i = 0; i < accesses.size(); ++i) {
    const PortAccess& access = accesses[i];
    if (access.port == kDacData && access.direction == PortDirection::out) {
      ++data;
      continue;
    }
    end_data();
    if (access.port == kInputStatus) {
      const bool retrace = (access.value & 0x08) != 0;
      // A run of status reads is judged at its last read, which must have the retrace bit set
      // after some earlier read had it clear. Reads of 8, 0, 8 give "wait"; a single 8 gives
      // "broken wait", as the load may have begun in the middle of a retrace.
      const bool last_read = i + 1 == accesses.size() || accesses[i + 1].port != kInputStatus;
      if (!retrace) seen_clear = true;
      if (last_read) lines.push_back(retrace && seen_clear ? "wait" : "broken wait");
      if (last_read) seen_clear = false;
    } else if (access.port == kDacWriteIndex) {
      lines.push_back("index " + std::to_string(access.value));
    } else if (access.port == kPicMask) {
      lines.push_back("mask " + std::to_string(access.value));
    } else {
      // An unexpected port gets its own line, so it makes the comparison fail instead of passing
      // unnoticed. A read of the DAC data port ends up here too.
      lines.push_back("port " + std::to_string(access.port));
    }
  }
  end_data();
  return lines;
}

class VgaPalette : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (std::uint32_t at = 0; at < 768; ++at) wr8(kGuestPalette + at, palette_byte(at));
  }

  static std::vector<std::uint8_t> dac_bytes(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = first; i < first + count; ++i) {
      const DacColour& colour = g_dac_palette.entries[i];
      bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
    }
    return bytes;
  }

  VideoFixture video_;  // the DAC starts black
};

TEST_F(VgaPalette, PortLoadsWriteTheFirstIndexAndTheEntriesAfterOneRetraceWait) {
  // Entry 128 lies 3 * 128 = 384 bytes into the palette. The block counts down from 60 to 13,
  // which sets it apart from the rising pattern of the guest palette.
  constexpr std::uint32_t kBlock = kImagePalette + 3 * 128;
  for (std::uint32_t at = 0; at < 48; ++at) wr8(kBlock + at, static_cast<std::uint8_t>(60 - at));
  // A packet list starts with the number of packets; each packet is an entry count, a first index
  // and three bytes per entry. This list holds 3 entries from index 0 and then 1 entry at index
  // 200.
  std::vector<std::uint8_t> packets = {2, 3, 0};
  for (std::uint8_t b = 1; b <= 9; ++b) packets.push_back(b);
  packets.insert(packets.end(), {1, 200, 0x21, 0x22, 0x23});
  // One packet with a count byte of 0, which stands for 256 since a byte cannot hold that number.
  // The offset of 7 makes its colours differ from those at kGuestPalette.
  std::vector<std::uint8_t> full_packet = {1, 0, 0};
  for (std::uint32_t at = 0; at < 768; ++at) full_packet.push_back(palette_byte(at + 7));
  struct Case {
    const char* what;
    std::function<void()> load;
    std::vector<std::string> traffic;
    std::vector<std::uint8_t> data;
  };
  // set_palette takes its colours from the place of the first entry in the palette, so entry 240
  // reads from byte 720, whereas load_dac_entries reads from the very address it is given. The
  // order matters: the block for entry 128 must come after the full load, and only a case that
  // loads nothing may follow it.
  const Case cases[] = {
      {"a range of the palette", [] { game_call<GameFn::set_palette>(kGuestPalette, 16u, 240u); },
       {"wait", "index 240", "48 data"}, peek_bytes(kGuestPalette + 720, 48)},
      {"count and first are 16-bit",
       [] { game_call<GameFn::set_palette>(kGuestPalette, 0xFFFF0002u, 0x12340003u); },
       {"wait", "index 3", "6 data"}, peek_bytes(kGuestPalette + 9, 6)},
      {"entries from the buffer's start",
       [] { game_call<GameFn::load_dac_entries>(kGuestPalette + 30, 3, 5u); },
       {"wait", "index 5", "9 data"}, peek_bytes(kGuestPalette + 30, 9)},
      {"two packets after one wait",
       [&] {
         poke_bytes(kPackets, packets);
         game_call<GameFn::load_palette_packets>(kPackets);
       },
       {"wait", "index 0", "9 data", "index 200", "3 data"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x21, 0x22, 0x23}},
      {"a packet of 0 entries loads 256",
       [&] {
         poke_bytes(kPackets, full_packet);
         game_call<GameFn::load_palette_packets>(kPackets);
       },
       {"wait", "index 0", "768 data"}, {full_packet.begin() + 3, full_packet.end()}},
      {"the data image's block from entry 128",
       [] { game_call<GameFn::load_palette_block_128>(); },
       {"wait", "index 128", "48 data"}, peek_bytes(kBlock, 48)},
      {"counts of 0 and lists of no packets load nothing",
       [] {
         game_call<GameFn::set_palette>(kGuestPalette, 0u, 10u);
         game_call<GameFn::load_dac_entries>(kGuestPalette, 0, 10u);
         game_call<GameFn::load_dac_entries>(kGuestPalette, -5, 10u);
         wr8(kPackets, 0);
         game_call<GameFn::load_palette_packets>(kPackets);
       },
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PortTrace trace;
    c.load();
    EXPECT_EQ(traffic(trace.accesses()), c.traffic);
    EXPECT_EQ(trace.written_to(kDacData), c.data);
    EXPECT_EQ(rd32(kVideoBusy), 0u);
  }
  EXPECT_EQ(dac_bytes(128, 16), peek_bytes(kBlock, 48));
}

TEST_F(VgaPalette, TheBiosLoadMasksTheInterruptControllerAndClearsTheMaskAfterwards) {
  const PortTrace trace;
  // This write is in the trace as well, hence the leading "mask 4". The load ends with a mask of 0
  // and does not bring back the 4.
  rt_port_out_byte(kPicMask, 0x04, 0);  // some interrupts were masked before
  poison_general_registers();
  const GuestCpuState before = g_cpu;
  game_call<GameFn::set_palette_bios>(kGuestPalette, 4u, 16u);
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(traffic(trace.accesses()),
            (std::vector<std::string>{"mask 4", "mask 255", "mask 0"}));
  // Entries 16 to 19 come from bytes 48 to 59; entries 15 and 20 must still be black, which shows
  // that the range is exact at both ends.
  EXPECT_EQ(dac_bytes(16, 4), peek_bytes(kGuestPalette + 48, 12));
  EXPECT_EQ(dac_bytes(15, 1), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(dac_bytes(20, 1), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(VgaPalette, TheDacReadBackThroughTheVideoBiosHoldsTheLoadedPalette) {
  game_call<GameFn::set_palette>(kGuestPalette, 256u, 0u);
  constexpr std::uint32_t kReadBack = 0x00760000;
  // BIOS function 10h with AX = 1017h reads a block of DAC registers: BX is the first entry, CX
  // the count and DX the buffer.
  g_cpu.eax = 0x1017;
  g_cpu.ebx = 0;
  g_cpu.ecx = 256;
  g_cpu.edx = kReadBack;
  rt_software_interrupt(0x10, 0);
  EXPECT_EQ(peek_bytes(kReadBack, 768), peek_bytes(kGuestPalette, 768));
}

// The mouse handler, delivered by the poll between two entries of a load,
// finds the video-busy flag set and only records the move.
std::uint32_t g_data_writes;
// Three writes make an entry, so the 30th completes the tenth entry and the pointer moves while
// 246 entries are still to come.
void move_pointer_on_entry_ten(const PortAccess& access) {
  if (access.port == kDacData && ++g_data_writes == 30) CursorFakes::move_pointer(400, 240);
}

TEST_F(VgaPalette, AMouseEventDeliveredDuringALoadOnlySetsThePendingFlag) {
  ASSERT_TRUE(VideoFixture::start());
  CursorFakes cursor;
  cursor.install();
  // The counter is a global and outlives a test, so it has to start from 0 here.
  g_data_writes = 0;
  set_port_access_observer(&move_pointer_on_entry_ten);
  game_call<GameFn::set_palette>(kGuestPalette, 256u, 0u);
  set_port_access_observer(nullptr);

  EXPECT_EQ(screen_log(), std::vector<std::string>{});
  EXPECT_EQ(rd32(kCursorMovePending), 1u);
  // The position is recorded in eighths: 400 / 8 = 50 and 240 / 8 = 30. kCursorX keeps its 20
  // because the cursor is not moved during the load.
  EXPECT_EQ(rd32(kLastEventX), 50u);
  EXPECT_EQ(rd32(kLastEventY), 30u);
  EXPECT_EQ(rd32(kCursorX), 20u);
  EXPECT_EQ(rd32(kVideoBusy), 0u);
  EXPECT_EQ(dac_bytes(0, 256), peek_bytes(kGuestPalette, 768));
}

}  // namespace
