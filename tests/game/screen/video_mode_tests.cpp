/*
 * Checks how the game's mode-setting routines drive the emulated video BIOS: the mode chosen for
 * each index, the value returned, and the fallback to mode 13h. Most tests first start the video
 * driver; two only poke the video image, to reach the paths without a set-up driver or with a
 * changed jump table.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/video_modes.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/video_bios.h"
#include "tests/game/screen/screen_test.h"
#include "tests/support/video_fixture.h"

namespace {

class VideoModes : public ScreenTest {
 protected:
  VideoFixture video_;
};

TEST_F(VideoModes, MovieModesAnswerTheirBytesPerScanLineOrFallBackToMode13h) {
  ASSERT_TRUE(VideoFixture::start());
  struct Case {
    std::uint32_t index;
    std::uint32_t result;
    int vesa_mode;  // 0: BIOS mode 13h
  };
  // The result is in bytes, so a 640-pixel mode with two bytes per pixel gives 1280. Index 0 asks
  // for mode 13h and returns its 320, while a fallback sets the same mode but returns 0.
  const Case cases[] = {
      {0, 320, 0},     {1, 640, 0x101},  {2, 640, 0x10D}, {3, 1280, 0x110},
      {4, 640, 0x10E}, {5, 1280, 0x111}, {6, 0, 0},  // 10Fh and 112h (24-bit) are not among the
                                                     // runtime's modes
      {7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    poison_general_registers();
    const GuestCpuState before = g_cpu;
    EXPECT_EQ(game_call<GameFn::set_video_mode>(c.index), c.result);
    EXPECT_EQ(g_video_bios.vesa_mode, c.vesa_mode);
    if (c.vesa_mode == 0) {
      EXPECT_EQ(g_video_bios.bios_mode, 0x13);
    }
    EXPECT_EQ(g_cpu.ebp, before.ebp);
    EXPECT_EQ(g_cpu.ebx, before.ebx);
    EXPECT_EQ(g_cpu.edi, before.edi);
  }
  // The frame's description and the driver's tables stay the game's own.
  EXPECT_EQ(rd32(kScreenPitch), 640u);
  // Row 103 starts at 103 * 640 = 65920, which is 0x180 past the 64 KB window, so its address
  // wraps to 0xA0180.
  EXPECT_EQ(rd32(kRowAddresses + 4 * 103), 0xA0180u);
}

TEST_F(VideoModes, AVesaModeAskedBeforeTheDriverWasSetUpFallsBackToMode13h) {
  VideoFixture::poke_video_image();
  EXPECT_EQ(game_call<GameFn::set_video_mode>(1u), 0u);
  EXPECT_EQ(g_video_bios.vesa_mode, 0);
  EXPECT_EQ(g_video_bios.bios_mode, 0x13);
  EXPECT_EQ(g_video.width, 320);
}

TEST_F(VideoModes, RestoringSetsMode101hAgainWithBankZeroSelected) {
  ASSERT_TRUE(VideoFixture::start());
  game_call<GameFn::set_video_mode>(3u);
  // vesa_select_bank takes the bank number in EDX, not as a call argument.
  g_cpu.edx = 3;
  game_call<GameFn::vesa_select_bank>();
  ASSERT_EQ(g_video.bank, 3);

  game_call<GameFn::restore_video_mode>();
  EXPECT_EQ(g_video_bios.vesa_mode, 0x101);
  EXPECT_EQ(g_video.width, 640);
  EXPECT_EQ(g_video.bank, 0);
  EXPECT_EQ(rd32(kCurrentBank), 0u);
}

TEST_F(VideoModes, AModeTableEntryThatIsNoCaseJumpsToUnknownCode) {
  VideoFixture::poke_video_image();
  wr32(kVideoModeCases + 4 * 2, 0x434000);
  // The jump ends the process with code 1, so the call runs as a death test.
  EXPECT_EXIT(game_call<GameFn::set_video_mode>(2u), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: jump to unknown code 00434000"), std::string::npos);
}

}  // namespace
