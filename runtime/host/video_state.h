// The video mode the game set, the VESA bank in the VGA window and the frame
// the presenter builds from them.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/colour_conversion.h"
#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kVgaWindow = 0xA0000;
inline constexpr std::uint32_t kVgaWindowSize = 0x10000;
inline constexpr int kVesaBankCount = static_cast<int>(kLinearFrameBufferSize / kVgaWindowSize);

struct VideoState {
  int width = 0;  // 0: no graphics mode
  int height = 0;
  int bits = 8;  // 8, 15 or 16
  int bank = 0;  // the VESA bank standing in the VGA window
  Palette32 palette32{};  // 0xFFRRGGBB from the DAC
  std::vector<std::uint32_t> frame32;          // width * height pixels
};

extern VideoState g_video;

// Copies the VGA window back into the linear frame buffer at the current
// bank, so that the buffer holds the whole picture.
void sync_vga_window_to_bank();
