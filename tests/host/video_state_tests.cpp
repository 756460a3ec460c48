/*
 * Checks that the 64 KB window and the linear frame buffer stay consistent across bank switches
 * and mode sets. While a bank is selected the window holds its current bytes; a switch stores them
 * in the old bank and then loads the new one. The helpers mark both ends of a 64 KB range, so a
 * copy that stops short is noticed.
 */
#include "runtime/host/video_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/host/presenter.h"
#include "tests/host/presenter_test.h"

namespace {

using VideoStateTest = PresenterTest;

std::uint32_t bank_start(int bank) {
  return kLinearFrameBuffer + static_cast<std::uint32_t>(bank) * kVgaWindowSize;
}

// Marks the first and last byte of a 64 KB range.
void mark(std::uint32_t start, std::uint8_t value) {
  wr8(start, value);
  wr8(start + kVgaWindowSize - 1, value);
}

bool marked(std::uint32_t start, std::uint8_t value) {
  return rd8(start) == value && rd8(start + kVgaWindowSize - 1) == value;
}

TEST_F(VideoStateTest, BankSwitchKeepsTheWindowsBytesAndBringsTheNewBankIn) {
  mark(kVgaWindow, 0x11);
  // Bank 63 is the last valid one; 64 is refused in the next test.
  mark(bank_start(63), 0x63);

  rt_vesa_set_bank(63);
  EXPECT_EQ(g_video.bank, 63);
  EXPECT_TRUE(marked(kVgaWindow, 0x63));
  EXPECT_TRUE(marked(bank_start(0), 0x11));

  mark(kVgaWindow, 0x64);  // the game draws into bank 63 through the window
  rt_vesa_set_bank(0);
  EXPECT_TRUE(marked(kVgaWindow, 0x11));
  EXPECT_TRUE(marked(bank_start(63), 0x64));
}

TEST_F(VideoStateTest, BanksOutsideTheBufferAndTheCurrentBankChangeNothing) {
  rt_vesa_set_bank(5);
  mark(kVgaWindow, 0x55);
  // The two differing marks reveal a copy in either direction: storing the window would put 0x55
  // into the bank, loading it would put 0x05 into the window.
  mark(bank_start(5), 0x05);  // stale: the window holds the newer bytes
  for (const int bank : {5, 64, 65, 0x7FFF, -1}) {
    rt_vesa_set_bank(bank);
    EXPECT_EQ(g_video.bank, 5) << bank;
    EXPECT_TRUE(marked(kVgaWindow, 0x55)) << bank;
    EXPECT_TRUE(marked(bank_start(5), 0x05)) << bank;
  }
}

TEST_F(VideoStateTest, ModeSetClearsVideoMemoryAndPresentsTheEmptyFrameAtOnce) {
  // A bank other than 0, so that the return to bank 0 is visible.
  rt_vesa_set_bank(3);
  mark(kVgaWindow, 0xAA);
  mark(kLinearFrameBuffer, 0xBB);
  mark(kLinearFrameBuffer + kLinearFrameBufferSize - kVgaWindowSize, 0xCC);

  rt_set_video_mode(640, 480, 16);
  EXPECT_EQ(g_video.bank, 0);
  EXPECT_EQ(g_video.width, 640);
  EXPECT_EQ(g_video.height, 480);
  EXPECT_EQ(g_video.bits, 16);
  EXPECT_TRUE(marked(kVgaWindow, 0));
  EXPECT_TRUE(marked(kLinearFrameBuffer, 0));
  EXPECT_TRUE(marked(kLinearFrameBuffer + kLinearFrameBufferSize - kVgaWindowSize, 0));
  ASSERT_EQ(rendered_.size(), 1u);  // forced: no wait for the 15 ms
  EXPECT_EQ(rendered_[0].width, 640);
  EXPECT_EQ(rendered_[0].height, 480);
  // Cleared video memory is presented as 0xFF000000 in each of the 640 * 480 pixels.
  EXPECT_EQ(rendered_[0].pixels, std::vector<std::uint32_t>(640 * 480, 0xFF000000));

  rt_set_video_mode(0, 0, 8);  // text mode: no frame, and a forced present draws nothing
  EXPECT_TRUE(g_video_frame.frame32.empty());
  EXPECT_EQ(rendered_.size(), 1u);
}

}  // namespace
