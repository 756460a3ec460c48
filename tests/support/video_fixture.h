// A screen for game code to draw into and flush: the data image's frame
// address, video driver table (the banked VESA routines) and mode-case table
// poked, the video side started against the real runtime (int 10h, VBE
// 4F00h and 4F01h through DPMI 0300h, the presenter's banks), and video
// memory read back through the VGA window, bank by bank with the VESA window
// function. The runtime's video and DAC state starts afresh with the object
// and is cleared after it.
#pragma once

#include <cstdint>
#include <vector>

class VideoFixture {
 public:
  // Where the tests' 640x480 frame lies in guest memory.
  static constexpr std::uint32_t kFrame = 0x00C00000;
  static constexpr std::uint32_t kWidth = 640;
  static constexpr std::uint32_t kHeight = 480;

  VideoFixture();
  ~VideoFixture();
  VideoFixture(const VideoFixture&) = delete;
  VideoFixture& operator=(const VideoFixture&) = delete;

  // The data image's values that the video side starts from.
  static void poke_video_image();
  // The data image's values that the drawing routines start from: the blit
  // clip and the primitives' clip rectangle cover the whole screen, the key
  // colour is 13, dashes are one pixel on and one off, the colour word 0.
  static void poke_drawing_image();
  // ScreenInfo and the row-start table of a frame of `height` rows at
  // kFrame, as video_startup leaves them, without starting the video side.
  static void describe_frame(std::uint32_t height = kHeight);
  // poke_video_image, then video_startup; false when it failed.
  static bool start();
  // Sets VESA mode `mode` through int 10h, function 4F02h, as the game's
  // drivers do.
  static void set_vesa_mode(std::uint16_t mode);

  // `count` bytes of video memory from byte `offset` of the screen. The bank
  // that was visible is selected again afterwards, so that the driver's
  // record of its current bank stays true; the registers are kept.
  static std::vector<std::uint8_t> video_bytes(std::uint32_t offset, std::uint32_t count);
  // The bank that the VGA window shows now, as the VESA BIOS reports it;
  // the registers are kept.
  static std::uint16_t visible_bank();
  // Screen row y in video memory (mode 101h: rows 640 bytes apart).
  static std::vector<std::uint8_t> video_row(std::uint32_t y);
  // Frame row y in guest memory.
  static std::vector<std::uint8_t> frame_row(std::uint32_t y);
};
