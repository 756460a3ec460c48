/*
 * Exercises the game's VESA driver on the runtime's video BIOS: startup and shutdown, the row
 * tables, bank switching, copies of spans, bitmaps and cursor rows, and the registers each routine
 * may change. Pixels go from the guest frame at kVideoFrame to video memory: a rectangle is marked
 * dirty, the flush walks the dirty rows, and a table entry gives each row its window address and
 * bank. Those tables are built from the BIOS mode information, so a test that draws starts the
 * video side first. The bank last selected is remembered in kCurrentBank, which lets consecutive
 * copies skip a switch and must agree with what the BIOS shows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "game/screen/vesa_window.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"
#include "runtime/machine/video_bios.h"
#include "tests/game/screen/cursor_fakes.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// Startup and shutdown answer with this in eax when they fail; the driver routines below them
// report through the carry flag instead.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// A picture that differs in every byte of a row and from row to row.
std::uint8_t picture(std::uint32_t x, std::uint32_t y) {
  // Neighbouring columns differ by 7 and neighbouring rows by 13, modulo 256, so a copy that is
  // off by one pixel or one row shows. At x = 0, y = 102 the byte is 1327 mod 256 = 47.
  return static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
}

// Writes straight into the frame and marks nothing dirty, so a test has to mark a rectangle and
// flush, or copy spans itself, before video memory changes.
void draw_picture() {
  for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
    for (std::uint32_t x = 0; x < kVideoWidth; ++x)
      wr8(kVideoFrame + y * kVideoWidth + x, picture(x, y));
}

class VesaDriver : public ScreenTest {
 protected:
  VideoFixture video_;
  GameFunctionFakes fakes_;
};

TEST_F(VesaDriver, StartupDescribesTheFrameFromTheRuntimesVesaModeAndEmptiesEveryRow) {
  // The tables have room for 1024 rows but the mode uses 480. The filler differs from what startup
  // writes, so both a frame row left out and a write past row 479 are caught.
  for (std::uint32_t row = 0; row < 1024; ++row) {
    wr32(kRowStartTable + 4 * row, 0x1000 + row);
    wr32(kDirtyLow + 4 * row, 0);
    wr32(kDirtyEnd + 4 * row, 640);
  }
  ASSERT_TRUE(VideoFixture::start());

  EXPECT_EQ(rd32(kScreenPitch), 640u);
  EXPECT_EQ(rd32(kScreenHeight), 480u);
  EXPECT_EQ(rd32(kScreenSize), 307200u);
  EXPECT_EQ(rd32(kVideoStarted), 0xFFFFFFFFu);
  for (std::uint32_t row = 0; row < 1024; ++row) {
    SCOPED_TRACE(row);
    const bool frame_row = row < 480;
    EXPECT_EQ(rd32(kRowStartTable + 4 * row),
              frame_row ? kVideoFrame + row * kVideoWidth : 0x1000 + row);
    // An empty row has a low bound of 0xFFFF above an end of 0; rows from 480 on keep the filler.
    EXPECT_EQ(rd32(kDirtyLow + 4 * row), frame_row ? 0xFFFFu : 0u);
    EXPECT_EQ(rd32(kDirtyEnd + 4 * row), frame_row ? 0u : 640u);
  }
  EXPECT_EQ(g_video_bios.vesa_mode, 0x101);
  EXPECT_EQ(g_video.width, 640);
  EXPECT_EQ(rd32(kCurrentBank), 0u);
  // One bank number per window, because window and granularity are both 64 KB. The window
  // therefore ends at 0xA0000 + 0x10000.
  EXPECT_EQ(rd32(kBankStep), 1u);
  EXPECT_EQ(rd32(kBankStepCopy), 1u);
  EXPECT_EQ(rd32(kWindowEnd), 0xB0000u);
  EXPECT_NE(rd16(kDosBlockSelector), 0u);
}

// What the mouse handler touches stays locked while the video side is up: the
// cursor, bank and handler code, and the video data from ScreenInfo on.
TEST_F(VesaDriver, StartupLocksWhatTheMouseHandlerTouchesAndShutdownUnlocksIt) {
  GameCallRecorder recorder;
  for (const GameFn region : {GameFn::lock_code_region, GameFn::lock_data_region,
                              GameFn::unlock_code_region, GameFn::unlock_data_region})
    recorder.fake(region, 2, [](const RecordedCall&) { return 0u; });
  ASSERT_TRUE(VideoFixture::start());
  EXPECT_EQ(game_call<GameFn::video_shutdown>(), 0u);
  // Shutdown unlocks in the reverse order and with the same start and length as the locks, so no
  // region stays partly locked.
  EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{
                                  {GameFn::lock_code_region, {0x434600, 1075}},
                                  {GameFn::lock_data_region, {0x505340, 340648}},
                                  {GameFn::unlock_data_region, {0x505340, 340648}},
                                  {GameFn::unlock_code_region, {0x434600, 1075}},
                              }));
}

TEST_F(VesaDriver, TheBankReadBackIsTheOneTheBiosShows) {
  ASSERT_TRUE(VideoFixture::start());
  g_cpu.edx = 3;
  game_call<GameFn::vesa_select_bank>();
  // Spoils the remembered bank, so a 3 found afterwards can only have been read back from the
  // BIOS.
  wr32(kCurrentBank, kUnknownBank);
  game_call<GameFn::vesa_read_bank>();
  EXPECT_EQ(rd32(kCurrentBank), 3u);
  EXPECT_EQ(g_video.bank, 3);
}

// The driver's slots as the failing cases need them: set-up and mode set
// answer the carry the test chose, shut-down is logged.
std::uint32_t g_set_up_carry;
std::uint32_t g_set_mode_carry;
std::uint32_t g_shut_down_carry;
std::vector<std::string> g_driver_calls;

void fake_set_up() {
  g_driver_calls.push_back("set-up");
  // Unlike the 640 by 480 of the real driver, so a pitch of 320 proves that startup took its size
  // from this routine.
  g_cpu.eax = 320;
  g_cpu.edx = 200;
  g_cpu.CF = g_set_up_carry;
}
void fake_set_mode() {
  g_driver_calls.push_back("set mode");
  g_cpu.CF = g_set_mode_carry;
}
void fake_shut_down() {
  g_driver_calls.push_back("shut down");
  g_cpu.CF = g_shut_down_carry;
}

TEST_F(VesaDriver, AFailingDriverLeavesTheVideoSideDown) {
  struct Case {
    const char* what;
    std::uint32_t set_up_carry, set_mode_carry;
    std::uint32_t result;
    std::vector<std::string> calls;
    // The pitch expected after the failure, which shows how far startup got: the marker 0x1234
    // survives a failed set-up, while 320 is stored before the mode is set.
    std::uint32_t pitch;
  };
  const Case cases[] = {
      {"set-up fails: nothing changes", 1, 0, kFailed, {"set-up"}, 0x1234},
      {"mode fails: the driver is shut down", 0, 1, kFailed,
       {"set-up", "set mode", "shut down"}, 320},
  };
  fakes_.install(GameFn::vesa_setup, &game_function<&fake_set_up>);
  fakes_.install(GameFn::vesa_set_mode, &game_function<&fake_set_mode>);
  fakes_.install(GameFn::vesa_shutdown, &game_function<&fake_shut_down>);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoFixture::poke_video_image();
    wr32(kScreenPitch, 0x1234);
    wr32(kVideoStarted, 0);
    // Cleared in each round so that the list holds only the calls of this startup, in order.
    g_driver_calls.clear();
    g_set_up_carry = c.set_up_carry;
    g_set_mode_carry = c.set_mode_carry;
    g_shut_down_carry = 0;
    EXPECT_EQ(game_call<GameFn::video_startup>(), c.result);
    EXPECT_EQ(g_driver_calls, c.calls);
    EXPECT_EQ(rd32(kScreenPitch), c.pitch);
    EXPECT_EQ(rd32(kVideoStarted), 0u);

    // Shutting down a video side that never came up does nothing.
    g_driver_calls.clear();
    EXPECT_EQ(game_call<GameFn::video_shutdown>(), 0u);
    EXPECT_TRUE(g_driver_calls.empty());
    EXPECT_EQ(g_video_bios.bios_mode, 3);
    EXPECT_EQ(g_video_bios.vesa_mode, 0);
  }
}

TEST_F(VesaDriver, ShutdownSetsTextModeAndReportsADriverThatFailedToShutDown) {
  // Only the shut-down slot is replaced; set-up and mode set stay real, so the start below
  // succeeds.
  fakes_.install(GameFn::vesa_shutdown, &game_function<&fake_shut_down>);
  ASSERT_TRUE(VideoFixture::start());
  g_shut_down_carry = 1;
  g_driver_calls.clear();
  EXPECT_EQ(game_call<GameFn::video_shutdown>(), kFailed);
  EXPECT_EQ(g_driver_calls, std::vector<std::string>{"shut down"});
  // Text mode comes back although the driver reported failure. The fake touches no video state, so
  // this is the work of video_shutdown itself.
  EXPECT_EQ(g_video_bios.bios_mode, 3);
  EXPECT_EQ(g_video_bios.vesa_mode, 0);
}

TEST_F(VesaDriver, SetUpFailsWithoutDosMemory) {
  VideoFixture::poke_video_image();
  // DPMI function 0100h allocates DOS memory, with the size in 16-byte paragraphs in bx. A request
  // for 0xFFFF cannot be met and answers with the largest free block, which the second call then
  // takes whole.
  set_low_word(g_cpu.eax, 0x0100);
  set_low_word(g_cpu.ebx, 0xFFFF);
  rt_software_interrupt(0x31, 0);
  ASSERT_EQ(g_cpu.CF, 1u);
  set_low_word(g_cpu.eax, 0x0100);  // bx holds the largest block left
  rt_software_interrupt(0x31, 0);
  ASSERT_EQ(g_cpu.CF, 0u);

  // Carry is already clear from the allocation; setting it here makes plain that the 1 checked
  // next comes from the set-up routine.
  g_cpu.CF = 0;
  game_call<GameFn::vesa_setup>();
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(game_call<GameFn::video_startup>(), kFailed);
}

// With the runtime's answers (64 KB window at A000h, 64 KB granularity, 640
// bytes per scan line) row 102 starts 256 bytes before the window end and
// crosses it; row 103 starts 384 bytes into the next bank.
TEST_F(VesaDriver, ARowThatCrossesTheWindowEndIsCopiedIntoBothBanks) {
  ASSERT_TRUE(VideoFixture::start());
  // 101 * 640 is 0xFC80, and the row ends at 0xFF00, still inside the first window.
  EXPECT_EQ(rd32(kRowAddresses + 4 * 101), 0xAFC80u);
  EXPECT_EQ(rd32(kRowBanks + 4 * 101), 0u);
  EXPECT_EQ(rd32(kRowAddresses + 4 * 102), 0xAFF00u);
  // The bit 0x8000 marks a row that crosses the window end, and the bits below it hold the bank
  // where the row starts, here 0.
  EXPECT_EQ(rd32(kRowBanks + 4 * 102), 0x8000u);
  EXPECT_EQ(rd32(kRowAddresses + 4 * 103), 0xA0180u);
  EXPECT_EQ(rd32(kRowBanks + 4 * 103), 1u);
  // 479 * 640 = 306560, which is four whole windows of 65536 and a rest of 0xAD80.
  EXPECT_EQ(rd32(kRowAddresses + 4 * 479), 0xA0000u + (479 * 640) % 0x10000);
  EXPECT_EQ(rd32(kRowBanks + 4 * 479), 4u);
  // Wide rows are 1280 bytes apart, so wide row 51 starts at the same byte as row 102 and is split
  // in the same way.
  EXPECT_EQ(rd32(kWideRowAddresses + 4 * 51), 0xAFF00u);
  EXPECT_EQ(rd32(kWideRowBanks + 4 * 51), 0x8000u);

  draw_picture();
  // Both corners are inclusive: this marks exactly one full row.
  game_call<GameFn::mark_rect_dirty>(0, 102, 639, 102);
  game_call<GameFn::flush_dirty_rows>();
  // The second part of the row goes to bank 1, and the flush leaves that bank selected.
  EXPECT_EQ(rd32(kCurrentBank), 1u);
  EXPECT_EQ(g_video.bank, 1);
  EXPECT_EQ(VideoFixture::video_row(102), VideoFixture::frame_row(102));
  // The frame holds picture bytes for the neighbours too; they stay 0 in video memory because only
  // row 102 was marked.
  EXPECT_EQ(VideoFixture::video_row(101), std::vector<std::uint8_t>(kVideoWidth, 0));
  EXPECT_EQ(VideoFixture::video_row(103), std::vector<std::uint8_t>(kVideoWidth, 0));
  EXPECT_EQ(g_video.bank, 1);  // the read-back selected the driver's bank again
}

std::vector<int> g_banks_shown;
void record_bank(int bank) {
  g_banks_shown.push_back(bank);
  // The bank must still be switched for real, or the copies made while this hook is in place would
  // all land in the old bank.
  g_video.bank = bank;
}
void ignore_mode(int, int, int) {}

// The first five fields go into the BIOS mode information block, with granularity and size in KB
// and the windows as real-mode segments. The last one is kept apart, in the driver's own
// kWriteWindow, and chooses between segment A and B.
struct ModeInformation {
  std::uint16_t granularity, size, segment_a, segment_b, bytes_per_line;
  std::uint16_t write_window;
};

constexpr std::uint32_t kModeInformation = 0x00700000;

void build_tables(const ModeInformation& info) {
  wr16(kModeInformation + 4, info.granularity);
  wr16(kModeInformation + 6, info.size);
  wr16(kModeInformation + 8, info.segment_a);
  wr16(kModeInformation + 10, info.segment_b);
  wr16(kModeInformation + 16, info.bytes_per_line);
  wr16(kWriteWindow, info.write_window);
  // The builder is called directly, so these tables can be checked without starting the video
  // side.
  build_vesa_row_tables(kModeInformation);
}

TEST_F(VesaDriver, TheRowTablesFollowTheWindowGranularitySizeAndSegmentThatTheBiosReports) {
  struct Row {
    std::uint32_t row, address, bank;
  };
  struct Case {
    const char* what;
    ModeInformation info;
    // The step is how many bank numbers one window spans, size divided by granularity but at least
    // 1: 64 / 4 gives 16, while 32 / 64 would give 0 and counts as 1. The window end is the base
    // of the writing window plus its size.
    std::uint32_t step, window_size, window_end;
    std::vector<Row> rows;
  };
  // With 4 KB granularity, row 204 starts at 204 * 640 = 0x1FE00: window 1, offset 0xFE00. Only
  // 512 of its 640 bytes fit, so its entry is 16 | 0x8000. Row 205 starts at 0x20080, in window 2,
  // hence bank 32. With 1024-byte rows, row 63 ends exactly at 0x10000 and is not marked as split.
  const Case cases[] = {
      {"4 KB granularity: sixteen bank numbers per window",
       {4, 64, 0xA000, 0, 640, 0}, 16, 0x10000, 0xB0000,
       {{102, 0xAFF00, 0x8000}, {103, 0xA0180, 16}, {204, 0xAFE00, 16 | 0x8000},
        {205, 0xA0080, 32}}},
      {"a granularity of 0 counts as 64 KB", {0, 64, 0xA000, 0, 640, 0}, 1, 0x10000, 0xB0000,
       {{102, 0xAFF00, 0x8000}, {103, 0xA0180, 1}}},
      {"a row ending at the window end does not cross it", {64, 64, 0xA000, 0, 1024, 0}, 1,
       0x10000, 0xB0000, {{63, 0xAFC00, 0}, {64, 0xA0000, 1}}},
      {"window B writes: its segment places the rows", {32, 64, 0xA000, 0xB000, 640, 1}, 2,
       0x10000, 0xC0000, {{0, 0xB0000, 0}, {102, 0xBFF00, 0x8000}, {103, 0xB0180, 2}}},
      {"a window smaller than the granularity is one bank", {64, 32, 0xA000, 0, 640, 0}, 1,
       0x10000, 0xB0000, {{103, 0xA0180, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build_tables(c.info);
    EXPECT_EQ(rd32(kBankStep), c.step);
    EXPECT_EQ(rd32(kBankStepCopy), c.step);
    EXPECT_EQ(rd32(kWindowSize), c.window_size);
    EXPECT_EQ(rd32(kWindowEnd), c.window_end);
    for (const Row& row : c.rows) {
      SCOPED_TRACE(row.row);
      EXPECT_EQ(rd32(kRowAddresses + 4 * row.row), row.address);
      EXPECT_EQ(rd32(kRowBanks + 4 * row.row), row.bank);
    }
  }
}

TEST_F(VesaDriver, ASplitRowGoesToTheBankOneStepOnAndConsecutiveSpansOfABankSwitchOnce) {
  ASSERT_TRUE(VideoFixture::start());
  const VideoBiosScreen real_screen = g_video_bios_screen;
  // Replaces the hooks through which the BIOS switches the screen, so that each bank switch is
  // recorded. The real ones are put back before the checks.
  g_video_bios_screen = {ignore_mode, record_bank};
  // Rebuilds the tables that startup made with a step of 1; the next bank is now number 16.
  build_tables({4, 64, 0xA000, 0, 640, 0});
  g_banks_shown.clear();
  draw_picture();
  // Rows 100 and 101 lie in bank 0, row 102 begins there and ends in bank 16, and row 103 is
  // wholly in bank 16. One switch serves all four.
  for (const std::uint32_t row : {100u, 101u, 102u, 103u}) {
    // The span routine takes its arguments in registers: x in eax, row in ebx, byte count in ecx
    // and source in esi.
    g_cpu.eax = 0;
    g_cpu.ebx = row;
    g_cpu.ecx = kVideoWidth;
    g_cpu.esi = kVideoFrame + row * kVideoWidth;
    game_call<GameFn::vesa_copy_span>();
  }
  g_video_bios_screen = real_screen;
  EXPECT_EQ(g_banks_shown, (std::vector<int>{16}));  // bank 0 was current already
  EXPECT_EQ(rd32(kCurrentBank), 16u);
}

TEST_F(VesaDriver, ABitmapIsCopiedRowByRowWithItsExactWidth) {
  ASSERT_TRUE(VideoFixture::start());
  constexpr std::uint32_t kBitmap = 0x00710000;
  constexpr std::uint32_t kBitmapWidth = 6;
  constexpr std::uint32_t kBitmapHeight = 3;
  // A bitmap starts with its width and height as 16-bit words, and its pixels follow from byte 4.
  wr16(kBitmap, kBitmapWidth);
  wr16(kBitmap + 2, kBitmapHeight);
  // Filled with two bytes per pixel for the 16-bit drawing further down; the 8-bit drawing reads
  // only the first 18 bytes.
  for (std::uint32_t i = 0; i < 2 * kBitmapWidth * kBitmapHeight; ++i)
    wr8(kBitmap + 4 + i, static_cast<std::uint8_t>(0x40 + i));

  game_call<GameFn::vesa_draw_bitmap>(636, 101, kBitmap, 8u);
  // Row 101 runs past the screen's right edge into the start of row 102.
  EXPECT_EQ(VideoFixture::video_bytes(101 * kVideoWidth + 636, 8),
            (std::vector<std::uint8_t>{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x00, 0x00}));
  EXPECT_EQ(VideoFixture::video_bytes(102 * kVideoWidth + 636, 6),
            (std::vector<std::uint8_t>{0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B}));
  EXPECT_EQ(VideoFixture::video_bytes(103 * kVideoWidth + 636, 6),
            (std::vector<std::uint8_t>{0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51}));

  // Two bytes a pixel on rows 1280 bytes apart, from byte 2 x.
  game_call<GameFn::vesa_draw_bitmap>(2, 1, kBitmap, 16u);
  for (std::uint32_t row = 0; row < kBitmapHeight; ++row) {
    std::vector<std::uint8_t> expected;
    for (std::uint32_t i = 0; i < 2 * kBitmapWidth; ++i)
      expected.push_back(static_cast<std::uint8_t>(0x40 + row * 2 * kBitmapWidth + i));
    // Row 1 begins at byte 1280 and x = 2 adds 4, so the first bitmap row is expected at byte
    // 1284.
    EXPECT_EQ(VideoFixture::video_bytes((1 + row) * 2 * kVideoWidth + 4, 2 * kBitmapWidth),
              expected)
        << row;
  }

  // An empty bitmap draws nothing.
  const std::vector<std::uint8_t> before = VideoFixture::video_bytes(0, 4 * kVideoWidth);
  // The width is read as a signed word. Taken as unsigned it would be 65530 pixels and draw far
  // across the screen.
  wr16(kBitmap, 0xFFFA);  // -6
  game_call<GameFn::vesa_draw_bitmap>(0, 0, kBitmap, 8u);
  // The width is made valid again, so that a height of 0 alone has to stop the next call.
  wr16(kBitmap, kBitmapWidth);
  wr16(kBitmap + 2, 0);
  game_call<GameFn::vesa_draw_bitmap>(0, 0, kBitmap, 8u);
  EXPECT_EQ(VideoFixture::video_bytes(0, 4 * kVideoWidth), before);
}

constexpr std::uint32_t kCursorPixels = 0x00720000;
constexpr std::uint32_t kSaveArea = 0x00730000;

// The cursor row slot draws each pixel as (old AND low byte) XOR high byte
// over the video byte, which it saves first; the restore slot puts the saved
// bytes back. The run crosses the window end of row 102.
TEST_F(VesaDriver, CursorRowsSaveWhatTheyCoverAndGiveItBack) {
  ASSERT_TRUE(VideoFixture::start());
  // Puts known bytes into video memory through the normal flush, so the cursor has something other
  // than zeros to cover.
  draw_picture();
  game_call<GameFn::mark_rect_dirty>(0, 102, 639, 102);
  game_call<GameFn::flush_dirty_rows>();
  // The values cover keeping, replacing and mixing. At x = 252 the byte 0x13 is kept by 0x00FF; at
  // 253 the pixel 0x2A00 replaces 0x1A with 0x2A; at 254 the pixel 0x0F0F turns 0x21 into 0x01,
  // then into 0x0E.
  const std::vector<std::uint16_t> pixels = {0x00FF, 0x2A00, 0x0F0F, 0xFF00,
                                             0x00FF, 0x1100, 0x00F0, 0x8000};
  for (std::uint32_t i = 0; i < pixels.size(); ++i) wr16(kCursorPixels + 2 * i, pixels[i]);
  const std::vector<std::uint8_t> under = VideoFixture::video_bytes(102 * kVideoWidth + 252, 8);

  // The window ends 256 bytes into row 102, so four of the eight pixels fall in bank 0 and four in
  // bank 1.
  g_cpu.eax = 252;
  g_cpu.ebx = 102;
  g_cpu.ecx = 8;
  g_cpu.esi = kCursorPixels;
  g_cpu.edi = kSaveArea;
  game_call<GameFn::vesa_draw_cursor_row>();
  std::vector<std::uint8_t> drawn;
  for (std::uint32_t i = 0; i < pixels.size(); ++i)
    drawn.push_back(static_cast<std::uint8_t>((under[i] & pixels[i]) ^ (pixels[i] >> 8)));
  EXPECT_EQ(VideoFixture::video_bytes(102 * kVideoWidth + 252, 8), drawn);
  EXPECT_EQ(peek_bytes(kSaveArea, 8), under);

  // The registers are loaded afresh because drawing moved esi and edi on; the save area, written
  // through edi before, is now the source in esi.
  g_cpu.eax = 252;
  g_cpu.ebx = 102;
  g_cpu.ecx = 8;
  g_cpu.esi = kSaveArea;
  game_call<GameFn::vesa_restore_cursor_row>();
  EXPECT_EQ(VideoFixture::video_bytes(102 * kVideoWidth + 252, 8), under);
}

// Runs of rows outside the table, and runs that the tables would place outside
// the window, write nothing outside video memory.
TEST_F(VesaDriver, RunsOutsideTheScreenWriteNothingOutsideTheWindow) {
  ASSERT_TRUE(VideoFixture::start());
  constexpr std::uint32_t kBelow = kVgaWindowStart - 0x100;
  // Fills 256 bytes on either side of the window with a marker, so that a stray write just outside
  // it is noticed.
  for (std::uint32_t a = kBelow; a < kVgaWindowStart; ++a) wr8(a, 0x5A);
  for (std::uint32_t a = kVgaWindowEnd; a < kVgaWindowEnd + 0x100; ++a) wr8(a, 0x5A);
  const auto copy = [](std::uint32_t x, std::uint32_t row, std::uint32_t bytes) {
    g_cpu.eax = x;
    g_cpu.ebx = row;
    g_cpu.ecx = bytes;
    g_cpu.esi = kVideoFrame;
    game_call<GameFn::vesa_copy_span>();
  };
  draw_picture();
  // The first row past the table's 480, followed by row -1 as an unsigned number.
  copy(0, 480, 640);
  copy(0, 0xFFFFFFFF, 640);
  copy(0xFFFFFF00, 0, 640);    // x = -256
  copy(0, 479, 0x20000);       // far past the end of the last bank
  // The row now starts 128 bytes before the window end, but its bank entry carries no split mark.
  // A copy of 640 bytes that trusted the tables would run 512 bytes past the end.
  wr32(kRowAddresses + 4 * 5, 0xAFF80);  // a table that lets a row run off the window
  copy(0, 5, 640);
  for (std::uint32_t a = kBelow; a < kVgaWindowStart; ++a) ASSERT_EQ(rd8(a), 0x5A) << std::hex << a;
  for (std::uint32_t a = kVgaWindowEnd; a < kVgaWindowEnd + 0x100; ++a)
    ASSERT_EQ(rd8(a), 0x5A) << std::hex << a;
}

class VesaRegisters : public VesaDriver {
 protected:
  void SetUp() override {
    VesaDriver::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests below can rely on a
    // started mode.
    ASSERT_TRUE(VideoFixture::start());
    cursor_.install();
  }
  CursorFakes cursor_;
};

// Each register routine on registers that hold distinct values changes
// exactly the registers it answers in, keeps ds and es, and answers the
// carry flag where it reports with it.
TEST_F(VesaRegisters, RegisterRoutinesChangeExactlyTheRegistersTheyAnswerIn) {
  constexpr std::uint32_t kPalette = 0x00740000;
  // The fields stand in the order eax, ecx, edx, ebx, ebp, esi, edi. Each holds its own repeated
  // byte, so a swapped or partly changed register can be recognised.
  constexpr GeneralRegisters P = {0xA0A0A0A0, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3,
                                  0xE5E5E5E5, 0x56565656, 0x57575757};
  const std::uint32_t row_102 = kVideoFrame + 102 * kVideoWidth;
  wr32(kCursorShapeWidth, 16);
  wr32(kCursorFirstPixel, kCursorPixels);
  wr32(kCursorLeft, 20);
  wr32(kCursorTop, 5);
  wr32(kCursorVisibleWidth, 16);
  wr32(kCursorVisibleHeight, 16);
  // Each case gives the registers before and after. A full copy of row 102 puts 256 bytes in bank
  // 0 and 384 in bank 1, so edi ends at 0xA0180. For 7 bytes the pointers advance by just 4, one
  // whole doubleword. The wide copy takes its row as a table offset, 4 * 51. A cursor row reads
  // two bytes per pixel and saves one, so 8 pixels move esi by 16 and edi by 8. Shut-down stands
  // last because it ends the mode that the other cases need.
  const RegisterCase cases[] = {
      {"retrace wait", GameFn::wait_vertical_retrace, P, P, 1},
      {"DAC range", GameFn::dac_load_range,
       {P.eax, 4, P.edx, 0xB3B30010, P.ebp, kPalette, P.edi},
       {P.eax, 4, P.edx, 0xB3B30010, P.ebp, kPalette, P.edi}, 1},
      {"DAC range through the BIOS", GameFn::dac_load_range_bios,
       {P.eax, 0xC1C10004, P.edx, 0xB3B30010, P.ebp, kPalette, P.edi},
       {P.eax, 0xC1C10004, P.edx, 0xB3B30010, P.ebp, kPalette, P.edi}, 1},
      {"XOR row", GameFn::xor_hline, {10, 20, P.edx, 5, P.ebp, P.esi, P.edi},
       {10, 20, P.edx, 5, P.ebp, P.esi, P.edi}, 1},
      {"XOR column", GameFn::xor_vline, {10, 0xFFFFFFEC, P.edx, 50, P.ebp, P.esi, P.edi},
       {10, 0xFFFFFFEC, P.edx, 50, P.ebp, P.esi, P.edi}, 1},
      {"set-up: width and height", GameFn::vesa_setup, P,
       {640, P.ecx, 480, P.ebx, P.ebp, P.esi, P.edi}, 0},
      {"mode set", GameFn::vesa_set_mode, P, P, 0},
      {"bank select", GameFn::vesa_select_bank, {P.eax, P.ecx, 2, P.ebx, P.ebp, P.esi, P.edi},
       {P.eax, P.ecx, 2, P.ebx, P.ebp, P.esi, P.edi}, 1},
      {"bank read", GameFn::vesa_read_bank, P, P, 1},
      {"span copy: source and video pointers moved on", GameFn::vesa_copy_span,
       {0, 640, P.edx, 102, P.ebp, row_102, P.edi},
       {0, 640, P.edx, 102, P.ebp, row_102 + 640, 0xA0180}, 1},
      {"a copy moves whole words", GameFn::vesa_copy_span,
       {8, 7, P.edx, 3, P.ebp, row_102, P.edi},
       {8, 7, P.edx, 3, P.ebp, row_102 + 4, 0xA0000 + 3 * 640 + 12}, 1},
      {"wide span copy", GameFn::vesa_copy_span_wide,
       {0, 1280, P.edx, 4 * 51, P.ebp, kVideoFrame, P.edi},
       {0, 1280, P.edx, 4 * 51, P.ebp, kVideoFrame + 1280, 0xA0400}, 1},
      {"cursor row", GameFn::vesa_draw_cursor_row,
       {20, 8, P.edx, 5, P.ebp, kCursorPixels, kSaveArea},
       {20, 8, P.edx, 5, P.ebp, kCursorPixels + 16, kSaveArea + 8}, 1},
      {"cursor row restored", GameFn::vesa_restore_cursor_row,
       {20, 8, P.edx, 5, P.ebp, kSaveArea, P.edi},
       {20, 8, P.edx, 5, P.ebp, kSaveArea + 8, P.edi}, 1},
      {"pending move removed", GameFn::remove_cursor_if_move_pending, P, P, 1},
      {"pending move finished", GameFn::finish_pending_cursor_move, P, P, 1},
      {"cursor redrawn over a span", GameFn::redraw_cursor_over_span,
       {P.eax, P.ecx, 4, 10, 2, P.esi, P.edi}, {P.eax, P.ecx, 4, 10, 2, P.esi, P.edi}, 1},
      {"shut-down", GameFn::vesa_shutdown, P, P, 0},
  };
  for (const RegisterCase& c : cases) {
    // Set again for each case, so both pending-move routines find a move waiting, whatever the
    // case before them left here.
    wr32(kCursorMovePending, 1);
    expect_register_routine(c);
  }
}

// The flush keeps es, ebp, ebx, esi and edi for its caller, whatever the
// slots and the cursor routines it calls change.
TEST_F(VesaRegisters, TheFlushKeepsEsEbpEbxEsiAndEdi) {
  // The whole screen is dirty, so the flush has to pass through every row and all the banks.
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  wr32(kCursorMovePending, 0);
  poison_general_registers();
  // Loaded before the snapshot, and different from the flat selector, so a flush that left its own
  // es behind would be seen.
  rt_load_segment(SegmentRegister::es, kPspSelector);
  const GuestCpuState before = g_cpu;
  game_call<GameFn::flush_dirty_rows>();
  // The checks leave out eax, ecx and edx, so a caller cannot count on those after a flush.
  EXPECT_EQ(g_cpu.es, kPspSelector);
  EXPECT_EQ(g_cpu.ebp, before.ebp);
  EXPECT_EQ(g_cpu.ebx, before.ebx);
  EXPECT_EQ(g_cpu.esi, before.esi);
  EXPECT_EQ(g_cpu.edi, before.edi);
  EXPECT_EQ(g_cpu.esp, before.esp);
}

}  // namespace
