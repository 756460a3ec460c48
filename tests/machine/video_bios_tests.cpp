/*
 * Drives the emulated int 10h handler as a guest program would: registers are loaded, the
 * interrupt is raised, and the answers are read back from the same registers, from guest memory
 * and from the log. The fixture swaps the presenter hooks for recorders that note each request and
 * also update g_video, because later queries for the bank or the frame size are answered from that
 * state. The handler works on globals, so the fixture resets them before each test and puts the
 * hooks back afterwards. Within a test the order of calls matters, since a mode set or bank switch
 * changes what the next query reports.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/video_bios.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The base lies above 1 MB, where no segment times 16 can reach. A block found at 0x300000 +
// 0x1234 = 0x301234 therefore shows that es_base was added to the offset.
constexpr std::uint32_t kEsBase = 0x00300000;
constexpr std::uint32_t kBlockOffset = 0x1234;
constexpr std::uint32_t kBlock = kEsBase + kBlockOffset;

// What the video BIOS asked of the presenter, in order: "mode W H B" or "bank N".
std::vector<std::string> g_screen_calls;

void record_mode(int width, int height, int bits) {
  g_screen_calls.push_back("mode " + std::to_string(width) + " " + std::to_string(height) + " " +
                           std::to_string(bits));
  // The frame state has to follow the request, and the bank has to return to 0, because the window
  // query right after a mode set expects bank 0.
  g_video.width = width;
  g_video.height = height;
  g_video.bank = 0;
}

void record_bank(int bank) {
  g_screen_calls.push_back("bank " + std::to_string(bank));
  g_video.bank = bank;
}

class VideoBios : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    // The hooks must be saved before they are overwritten: g_video_bios_screen is global and would
    // otherwise keep pointing at the recorders after the test.
    saved_screen_ = g_video_bios_screen;
    g_video_bios_screen = {record_mode, record_bank};
    g_video_bios = {};
    g_video = {};
    g_dac_palette = {};
    g_screen_calls.clear();
    g_cpu.es_base = kEsBase;
  }
  void TearDown() override {
    g_video_bios_screen = saved_screen_;
    GuestMachineTest::TearDown();
  }

  // Raises int 10h with the given registers.
  static void call(std::uint32_t eax, std::uint32_t ebx = 0, std::uint32_t ecx = 0,
                   std::uint32_t edx = 0, std::uint32_t edi = 0) {
    // All five registers are written on each call, so an omitted argument means zero and not a
    // leftover from the previous answer. ES is not touched and stays as the fixture or test set
    // it.
    g_cpu.eax = eax;
    g_cpu.ebx = ebx;
    g_cpu.ecx = ecx;
    g_cpu.edx = edx;
    g_cpu.edi = edi;
    rt_int10_video_bios();
  }

 private:
  VideoBiosScreen saved_screen_{};
};

// A 256-byte block: `head` followed by zeros.
std::vector<std::uint8_t> block_of(std::vector<std::uint8_t> head) {
  // The zero tail turns a comparison into a check of the whole block, including the bytes the
  // handler has to clear.
  head.resize(256);
  return head;
}

std::uint32_t far_pointer_target(std::uint32_t address) {
  // The offset is the low word and the segment the high word, so the bytes 00 00 54 00 give 0x54 *
  // 16 + 0 = 0x540.
  return std::uint32_t{rd16(address + 2)} * 16 + rd16(address);
}

using Rgb = std::array<std::uint8_t, 3>;

Rgb dac(unsigned index) {
  const DacColour& entry = g_dac_palette.entries[index];
  return {entry.red, entry.green, entry.blue};
}

}  // namespace

TEST_F(VideoBios, ControllerInformationIsWrittenAtEsDiAndPointsAtTheTextAndTheModeList) {
  struct Case {
    bool real_mode;
    std::uint32_t edi, block;
  };
  // The two far pointers sit at offsets 6 and 14, and the word at 18 counts memory in 64 KB units:
  // 64 of them make 4 MB.
  const std::vector<std::uint8_t> expected =
      block_of({'V', 'E', 'S', 'A', 0x02, 0x01, 0x00, 0x00, 0x50, 0x00,
                0,   0,   0,   0,   0x00, 0x00, 0x54, 0x00, 64,   0});
  for (const Case& c :
       {Case{false, kBlockOffset, kBlock}, Case{true, 0xFFFF0200, 0x2000 * 16 + 0x200}}) {
    // In real mode the address comes from the segment and the low 16 bits of EDI: 0xFFFF0200
    // counts as 0x200, giving 0x20200. In protected mode es_base plus EDI is used.
    g_real_mode = {c.real_mode, 0, 0x2000};
    // Filling with 0xEE first makes each zero in the expected block prove a write.
    std::fill_n(guest_ptr(c.block), 256, 0xEE);
    call(0xAAAA4F00, 0, 0, 0, c.edi);
    EXPECT_EQ(g_cpu.eax, 0xAAAA004Fu);
    EXPECT_EQ(peek_bytes(c.block, 256), expected) << c.real_mode;
  }
  EXPECT_EQ(far_pointer_target(kBlock + 6), 0x500u);
  EXPECT_EQ(peek_bytes(0x500, 16),
            (std::vector<std::uint8_t>{'K', 'o', 'r', 'v', 'e', 'l', ' ', 'V', 'i', 'd', 'e', 'o',
                                       0, 0, 0, 0}));
  const std::uint32_t list = far_pointer_target(kBlock + 14);
  EXPECT_EQ(list, 0x540u);
  std::vector<std::uint16_t> modes;
  // Ten modes of two bytes each take 20 bytes; the word after them must be the 0xFFFF that ends
  // the list.
  for (std::uint32_t at = list; at < list + 20; at += 2) modes.push_back(rd16(at));
  EXPECT_EQ(modes, (std::vector<std::uint16_t>{0x100, 0x101, 0x103, 0x105, 0x10D, 0x10E, 0x110,
                                               0x111, 0x113, 0x114}));
  EXPECT_EQ(rd16(list + 20), 0xFFFFu);
}

TEST_F(VideoBios, ModeInformationOfA15BitModeIsWrittenByteForByte) {
  std::fill_n(guest_ptr(kBlock), 256, 0xEE);
  // The upper half of ECX is noise and must not disturb the mode number in CX. The block reports
  // 16 bits per pixel for this mode, although setting it asks the presenter for 15; the masks
  // carry the difference.
  call(0x4F01, 0, 0xCCCC010D, 0, kBlockOffset);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  EXPECT_EQ(peek_bytes(kBlock, 256),
            block_of({0x1B, 0x00, 0x07, 0x00, 64,   0,    64,   0,   0x00, 0xA0, 0,  0, 0,
                      0,    0,    0,    0x80, 0x02, 0x40, 0x01, 200, 0,    8,    16, 1, 16,
                      1,    6,    0,    31,   1,    5,    10,   5,   5,    5,    0,  1, 15}));
}

TEST_F(VideoBios, ModeInformationOfEveryTableModeGivesItsGeometryModelPagesAndMasks) {
  struct Case {
    std::uint16_t mode;
    std::uint16_t pitch, width, height;
    std::uint8_t bits_per_pixel, model, pages;
    std::vector<std::uint8_t> masks;
  };
  // The masks are pairs of size and bit position for red, green, blue and the spare bits. In
  // rgb555 red is 5 bits at bit 10 and one spare bit sits at 15; rgb565 gives that bit to green
  // and has no spare.
  const std::vector<std::uint8_t> none(8, 0);
  const std::vector<std::uint8_t> rgb555{5, 10, 5, 5, 5, 0, 1, 15};
  const std::vector<std::uint8_t> rgb565{5, 11, 6, 5, 5, 0, 0, 0};
  // The page count is the number of whole frames in 4 MB, less one. For mode 101h, 4194304 / (640
  // * 480) is 13.65, so 13 frames fit and the field holds 12.
  const std::vector<Case> cases{
      {0x100, 640, 640, 400, 8, 4, 15, none},    {0x101, 640, 640, 480, 8, 4, 12, none},
      {0x103, 800, 800, 600, 8, 4, 7, none},     {0x105, 1024, 1024, 768, 8, 4, 4, none},
      {0x10D, 640, 320, 200, 16, 6, 31, rgb555}, {0x10E, 640, 320, 200, 16, 6, 31, rgb565},
      {0x110, 1280, 640, 480, 16, 6, 5, rgb555}, {0x111, 1280, 640, 480, 16, 6, 5, rgb565},
      {0x113, 1600, 800, 600, 16, 6, 3, rgb555}, {0x114, 1600, 800, 600, 16, 6, 3, rgb565},
  };
  for (const Case& c : cases) {
    call(0x4F01, 0, 0xFE00u | c.mode, 0, kBlockOffset);  // bits above the mode number are ignored
    EXPECT_EQ(g_cpu.eax, 0x004Fu) << std::hex << c.mode;
    EXPECT_EQ(rd16(kBlock + 16), c.pitch) << std::hex << c.mode;
    EXPECT_EQ(rd16(kBlock + 18), c.width) << std::hex << c.mode;
    EXPECT_EQ(rd16(kBlock + 20), c.height) << std::hex << c.mode;
    EXPECT_EQ(rd8(kBlock + 25), c.bits_per_pixel) << std::hex << c.mode;
    EXPECT_EQ(rd8(kBlock + 27), c.model) << std::hex << c.mode;
    EXPECT_EQ(rd8(kBlock + 29), c.pages) << std::hex << c.mode;
    EXPECT_EQ(peek_bytes(kBlock + 31, 8), c.masks) << std::hex << c.mode;
  }
}

TEST_F(VideoBios, ModeInformationOfAModeOutsideTheTableFailsAndWritesNothing) {
  // These probe a gap inside the table, a BIOS mode number that can be set but has no VESA
  // description, the largest 9-bit number, and the first number past the table.
  for (std::uint32_t mode : {0x102u, 0x013u, 0x1FFu, 0x115u}) {
    call(0x4F01, 0, mode, 0, kBlockOffset);
    EXPECT_EQ(g_cpu.eax, 0x014Fu) << std::hex << mode;
  }
  // The block is not filled beforehand here, so this check relies on guest memory starting out as
  // zeros.
  EXPECT_EQ(peek_bytes(kBlock, 256), std::vector<std::uint8_t>(256, 0));
}

TEST_F(VideoBios, SettingAVesaModeSizesTheFrameOrFallsBackToTheBiosMode) {
  struct Case {
    std::uint32_t ebx;
    std::uint32_t eax;         // answer
    const char* screen_call;   // null: the presenter is not asked
    int vesa_mode, bios_mode;  // afterwards, as 4F03h reports them
    const char* log;
  };
  // Flag bits above the mode number are dropped, so 0x4101 sets mode 101h. Numbers such as 13h and
  // 03h take the BIOS path, where a mode without a graphics frame is passed on as "mode 0 0 0".
  const std::vector<Case> cases{
      {0x4101, 0x004F, "mode 640 480 8", 0x101, 3, "video: VESA mode 101 (640x480)\n"},
      {0x8114, 0x004F, "mode 800 600 16", 0x114, 3, "video: VESA mode 114 (800x600)\n"},
      {0x010D, 0x004F, "mode 320 200 15", 0x10D, 3, "video: VESA mode 10d (320x200)\n"},
      {0x0013, 0x004F, "mode 320 200 8", 0, 0x13, "video: BIOS mode 13\n"},
      {0x0003, 0x004F, "mode 0 0 0", 0, 3, "video: BIOS mode 03\n"},
      {0x0102, 0x014F, nullptr, 0, 3, nullptr},
  };
  for (const Case& c : cases) {
    // A value-initialised state already reports BIOS mode 3, which is why the VESA rows and the
    // refused mode expect 3 in bios_mode.
    g_video_bios = {};
    wr8(kBiosVideoMode, 0x55);
    g_screen_calls.clear();
    call(0xAAAA4F02, c.ebx);
    // The BIOS fallback answers in the whole register, 0x0000004F, whereas VESA sets and the
    // refused mode change AX alone and keep 0xAAAA above it.
    EXPECT_EQ(g_cpu.eax, c.screen_call && c.vesa_mode == 0 ? c.eax : 0xAAAA0000u | c.eax)
        << std::hex << c.ebx;
    EXPECT_EQ(g_screen_calls,
              c.screen_call ? std::vector<std::string>{c.screen_call} : std::vector<std::string>{})
        << std::hex << c.ebx;
    EXPECT_EQ(g_video_bios.vesa_mode, c.vesa_mode) << std::hex << c.ebx;
    EXPECT_EQ(g_video_bios.bios_mode, c.bios_mode) << std::hex << c.ebx;
    // The mode byte in the BIOS data area is rewritten by BIOS mode sets alone; otherwise the 0x55
    // planted above must survive.
    EXPECT_EQ(rd8(kBiosVideoMode), c.vesa_mode == 0 && c.screen_call ? c.bios_mode : 0x55)
        << std::hex << c.ebx;
    if (c.log) {
      EXPECT_EQ(log_count(c.log), 1u) << c.log;
    }
  }
  // Six rows leave five lines, as the refused mode logs nothing.
  EXPECT_EQ(log_count("video: "), 5u);
}

TEST_F(VideoBios, CurrentVesaModeIsTheVesaNumberUntilABiosModeSetReplacesIt) {
  call(0x4F03, 0xBBBB0000);
  EXPECT_EQ(g_cpu.ebx, 0xBBBB0003u);
  call(0x4F02, 0x0111);
  call(0x4F03, 0xBBBB0000);
  EXPECT_EQ(g_cpu.ebx, 0xBBBB0111u);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  // AH = 0 with AL = 0x93 sets mode 13h, bit 7 being dropped, and must also clear the VESA number
  // so that the next query falls back to the BIOS mode.
  call(0x0093);
  call(0x4F03, 0xBBBB0000);
  EXPECT_EQ(g_cpu.ebx, 0xBBBB0013u);
}

TEST_F(VideoBios, BiosModeSetIgnoresTheNoClearBitAndCurrentModeReportsColumns) {
  struct Case {
    std::uint8_t al;
    const char* screen_call;
    std::uint8_t mode;
    std::uint32_t eax_after_query, ebx_after_query;
  };
  // After function 0Fh AH holds the column count, 0x28 = 40 or 0x50 = 80, AL the mode without bit
  // 7, and BH becomes page 0 while BL keeps its 0x11.
  for (const Case& c : {Case{0x93, "mode 320 200 8", 0x13, 0xAAAA2813, 0xBBBB0011},
                        Case{0x03, "mode 0 0 0", 0x03, 0xAAAA5003, 0xBBBB0011},
                        Case{0x92, "mode 0 0 0", 0x12, 0xAAAA5012, 0xBBBB0011}}) {
    g_screen_calls.clear();
    call(0xAAAA0000u | c.al);
    EXPECT_EQ(g_screen_calls, std::vector<std::string>{c.screen_call}) << int{c.al};
    EXPECT_EQ(rd8(kBiosVideoMode), c.mode);
    call(0xAAAA0F00, 0xBBBB2211);
    EXPECT_EQ(g_cpu.eax, c.eax_after_query) << int{c.al};
    EXPECT_EQ(g_cpu.ebx, c.ebx_after_query) << int{c.al};
  }
  EXPECT_EQ(log_count("video: BIOS mode 13\n"), 1u);
}

TEST_F(VideoBios, WindowControlSwitchesTheBankThroughThePresenterAndReportsTheCurrentOne) {
  call(0x4F02, 0x0101);
  // BH = 1 asks for the bank and BH = 0 sets it. The 9 in DX is a decoy that the answer must
  // replace.
  call(0x4F05, 0x0100, 0, 0xDDDD0009);
  EXPECT_EQ(g_cpu.edx, 0xDDDD0000u);    // right after a mode set
  call(0x4F05, 0x0001, 0, 0xDDDD0007);  // window B: the number is ignored
  call(0x4F05, 0x0000, 0, 0xDDDD0003);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  call(0x4F05, 0x0100, 0, 0xDDDD0009);
  EXPECT_EQ(g_cpu.edx, 0xDDDD0003u);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  // The queries leave no entry, so reading the bank never reaches the presenter.
  EXPECT_EQ(g_screen_calls, (std::vector<std::string>{"mode 640 480 8", "bank 7", "bank 3"}));
}

TEST_F(VideoBios, ModeSetAndBankSwitchReachThePresentersVideoMemory) {
  // The real presenter functions replace the recorders here; TearDown still restores the hooks
  // saved at the start.
  g_video_bios_screen = {rt_set_video_mode, rt_vesa_set_bank};
  wr8(kLinearFrameBuffer + 0x10000, 0x11);
  call(0x4F02, 0x0103);
  EXPECT_EQ(g_video.width, 800);
  EXPECT_EQ(g_video.height, 600);
  EXPECT_EQ(rd8(kLinearFrameBuffer + 0x10000), 0u);  // the mode set cleared it
  // The window at 0xA0000 is written back to the linear frame buffer when the bank changes, so the
  // byte shows up there only after the switch to bank 1.
  wr8(0xA0000, 0x22);
  call(0x4F05, 0, 0, 1);
  EXPECT_EQ(rd8(kLinearFrameBuffer), 0x22u);  // bank 0 written back
  call(0x4F05, 0x0100);
  EXPECT_EQ(low_word(g_cpu.edx), 1u);
}

TEST_F(VideoBios, ScanLineLengthAndDisplayStartAnswerTheFrameAsItStands) {
  g_video.width = 320;
  g_video.height = 200;  // also in the hi-colour modes: pixels, not bytes
  // The requested 0x500 = 1280 is logged but not applied: the answer is the 320 pixels (0x140) and
  // 200 lines (0xC8) already in g_video.
  call(0x4F06, 0xBBBB0000, 0xCCCC0500, 0xDDDD1111);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  EXPECT_EQ(g_cpu.ebx, 0xBBBB0140u);
  EXPECT_EQ(g_cpu.ecx, 0xCCCC0140u);
  EXPECT_EQ(g_cpu.edx, 0xDDDD00C8u);
  EXPECT_EQ(log_count("vbe 4f06 bl=0 cx=1280\n"), 1u);

  for (int i = 0; i < 25; ++i) {
    call(0x4F07, 0xBBBB0080, 0xCCCC0010, 0xDDDD0020);  // set: accepted, nothing moves
    EXPECT_EQ(g_cpu.ecx, 0xCCCC0010u);
  }
  call(0x4F07, 0xBBBB0001, 0xCCCC0010, 0xDDDD0020);
  EXPECT_EQ(g_cpu.ecx, 0xCCCC0000u);
  EXPECT_EQ(g_cpu.edx, 0xDDDD0000u);
  EXPECT_EQ(g_cpu.eax, 0x004Fu);
  // Of 25 calls 20 are logged, so the log is capped, and the earlier 4F06h line does not use up
  // any of that allowance.
  EXPECT_EQ(log_count("vbe 4f07 bl=80 cx=16 dx=32\n"), 20u);
  EXPECT_EQ(log_count("vbe 4f07 bl=1"), 0u);
}

TEST_F(VideoBios, DacRegistersAreSetAndReadOneAtATimeAndInBlocksThatWrap) {
  // Red travels in DH, green in CH and blue in CL. DH = 0x40 loses its bit 6 and is stored as 0.
  call(0x1010, 0x0107, 0x2A3F, 0x4000);  // index 107h sets entry 7; 40h keeps 6 bits
  EXPECT_EQ(dac(7), (Rgb{0x00, 0x2A, 0x3F}));
  EXPECT_TRUE(g_dac_palette.dirty);

  poke_bytes(kBlock, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Three entries from index 0xFE fill 254 and 255 and then wrap to 0.
  call(0x1012, 0x00FE, 3, kBlockOffset);
  EXPECT_EQ(dac(254), (Rgb{1, 2, 3}));
  EXPECT_EQ(dac(255), (Rgb{4, 5, 6}));
  EXPECT_EQ(dac(0), (Rgb{7, 8, 9}));

  call(0x1015, 0xBBBB00FF, 0xCCCC0000, 0xDDDD0000);
  EXPECT_EQ(g_cpu.ecx, 0xCCCC0506u);
  EXPECT_EQ(g_cpu.edx, 0xDDDD0400u);

  // Red varies with the index so that a block read from the wrong place shows: entry 250 holds 58
  // and entry 0 holds 0.
  for (unsigned i = 0; i < 256; ++i) rt_set_palette_entry(i, i & 63, 1, 2);
  call(0x1017, 250, 10, kBlockOffset);
  std::vector<std::uint8_t> expected;
  for (unsigned index : {250, 251, 252, 253, 254, 255, 0, 1, 2, 3}) {
    expected.insert(expected.end(), {static_cast<std::uint8_t>(index & 63), 1, 2});
  }
  EXPECT_EQ(peek_bytes(kBlock, 30), expected);
  // Ten entries take exactly 30 bytes, and the next byte must stay untouched.
  EXPECT_EQ(rd8(kBlock + 30), 0u);
}

TEST_F(VideoBios, VesaPaletteDataSetsFromBlueGreenRedEntriesWhateverBlAsks) {
  poke_bytes(kBlock, {1, 2, 3, 0xFF, 4, 5, 6, 0xFF});
  for (std::uint32_t bl : {0x00u, 0x01u}) {
    // Clearing the palette each round ensures that the second check sees what its own call wrote.
    g_dac_palette = {};
    call(0x4F09, bl, 2, 0x00FF, kBlockOffset);
    EXPECT_EQ(g_cpu.eax, 0x004Fu);
    EXPECT_EQ(dac(255), (Rgb{3, 2, 1}));
    EXPECT_EQ(dac(0), (Rgb{6, 5, 4}));
  }
}

TEST_F(VideoBios, SmallFunctionsAnswerInTheLowPartsOfTheRegisters) {
  struct Case {
    std::uint32_t eax, ebx;
    std::uint32_t eax_after, ebx_after, ecx_after, edx_after;
  };
  // Distinct upper and lower halves make a stray write to any part of a register visible.
  constexpr std::uint32_t kB = 0xBBBB0000, kC = 0xCCCC4444, kD = 0xDDDD5555;
  const std::vector<Case> cases{
      {0xAAAA0300, kB, 0xAAAA0300, kB, 0xCCCC0607, 0xDDDD0000},
      {0xAAAA0800, kB, 0xAAAA0720, kB, kC, kD},
      {0xAAAA1200, kB | 0x10, 0xAAAA1200, 0xBBBB0003, 0xCCCC0009, kD},
      {0xAAAA1200, kB | 0x20, 0xAAAA1212, kB | 0x20, kC, kD},
      {0xAAAA1A00, kB, 0xAAAA1A1A, 0xBBBB0008, kC, kD},
      {0xAAAA1A01, kB, 0xAAAA1A01, kB, kC, kD},
      {0xAAAA4F04, kB, 0xAAAA014F, kB, kC, kD},
      {0xAAAA4F0A, kB, 0xAAAA014F, kB, kC, kD},
      {0xAAAA4FFF, kB, 0xAAAA014F, kB, kC, kD},
      {0xAAAA4F08, kB | 0x0800, 0xAAAA004F, kB | 0x0600, kC, kD},
      {0xAAAA1001, kB, 0xAAAA1001, kB, kC, kD},
  };
  for (const Case& c : cases) {
    call(c.eax, c.ebx, kC, kD);
    EXPECT_EQ(g_cpu.eax, c.eax_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ebx, c.ebx_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ecx, c.ecx_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.edx, c.edx_after) << std::hex << c.eax;
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(VideoBios, QuietFunctionsChangeNothingAndUnsupportedOnesAreLoggedEveryCall) {
  // These calls return every time with the register as passed in; for AH = 05h that is 0xAAAA0542.
  for (std::uint32_t ah : {0x01u, 0x02u, 0x05u, 0x06u, 0x07u, 0x09u, 0x0Bu, 0x11u, 0x5Fu, 0x6Fu}) {
    call(0xAAAA0000u | ah << 8 | 0x42, 0xBBBB1111, 0xCCCC2222, 0xDDDD3333);
    EXPECT_EQ(g_cpu.eax, 0xAAAA0042u | ah << 8);
  }
  EXPECT_EQ(log_text(), "");
  const std::vector<std::uint32_t> unsupported{0x04, 0x0A, 0x0C, 0x0D, 0x13, 0x19, 0x1B,
                                               0x4E, 0x50, 0x5E, 0x60, 0x6E, 0x70, 0xFF};
  // The second round shows that these lines are neither capped nor logged once: 14 functions over
  // two rounds make 28 lines.
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t ah : unsupported) {
      call(0xAAAA0000u | ah << 8 | 0x42, 0xBBBB1111, 0xCCCC2222, 0xDDDD3333);
      EXPECT_EQ(g_cpu.eax, 0xAAAA0042u | ah << 8);
      EXPECT_EQ(g_cpu.ebx, 0xBBBB1111u);
      EXPECT_EQ(g_cpu.ecx, 0xCCCC2222u);
      EXPECT_EQ(g_cpu.edx, 0xDDDD3333u);
    }
  }
  EXPECT_EQ(log_count("video bios: ah=0d al=42 not provided\n"), 2u);
  EXPECT_EQ(log_count("not provided\n"), 2 * unsupported.size());
  EXPECT_TRUE(g_screen_calls.empty());
}

TEST_F(VideoBios, TeletypeOutputGoesToTheLog) {
  // Going through an unsigned byte keeps a negative char from sign-extending into AH and changing
  // the function number.
  for (char c : std::string("ok\n")) call(0x0E00u | static_cast<std::uint8_t>(c));
  EXPECT_EQ(log_text(), "ok\n");
}
