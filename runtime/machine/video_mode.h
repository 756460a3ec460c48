// The video adapter's mode as the game set it, and the VESA bank that stands
// in the VGA window; the presenter shows the frame buffer after them.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kVgaWindow = 0xA0000;
inline constexpr std::uint32_t kVgaWindowSize = 0x10000;
inline constexpr int kVesaBankCount = static_cast<int>(kLinearFrameBufferSize / kVgaWindowSize);

struct VideoMode {
  int width = 0;  // 0: no graphics mode
  int height = 0;
  int bits = 8;  // 8, 15 or 16
  int bank = 0;  // the VESA bank standing in the VGA window
};

extern VideoMode g_video;

// The adapter's side of a mode set: the mode, bank 0, and the linear frame
// buffer and the VGA window cleared.
void set_adapter_video_mode(int width, int height, int bits);

// Switches the VGA window to `bank`: the window goes back to its bank in the
// linear frame buffer and the new bank's bytes come in. A bank outside the
// buffer, or the one in place, changes nothing.
void rt_vesa_set_bank(int bank);

// Copies the VGA window back into the linear frame buffer at the current
// bank, so that the buffer holds the whole picture.
void sync_vga_window_to_bank();
