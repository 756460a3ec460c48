// The frame the presenter builds from the adapter's video mode: the DAC's
// colours as 32-bit pixels and the picture converted to them.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/colour_conversion.h"
#include "runtime/machine/video_mode.h"

struct VideoFrame {
  Palette32 palette32{};               // 0xFFRRGGBB from the DAC
  std::vector<std::uint32_t> frame32;  // width * height pixels of g_video
};

extern VideoFrame g_video_frame;

// A mode set as the window shows it: the adapter's mode (set_adapter_video_mode),
// a frame of its size and a forced present.
void rt_set_video_mode(int width, int height, int bits);
