// The video mode the game set and the frame the presenter builds from it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kVgaWindow = 0xA0000;
inline constexpr std::uint32_t kVgaWindowSize = 0x10000;
inline constexpr std::uint32_t kLinearFrameBuffer = 0xE0000000;
inline constexpr std::uint32_t kLinearFrameBufferSize = 0x400000;

struct VideoState {
  int width = 0;  // 0: no graphics mode
  int height = 0;
  int bits = 8;  // 8, 15 or 16
  int bank = 0;  // the VESA bank standing in the VGA window
  std::array<std::uint32_t, 256> palette32{};  // 0xFFRRGGBB from the DAC
  std::vector<std::uint32_t> frame32;          // width * height pixels
};

extern VideoState g_video;
