// The filter passes of one frame: which shaders draw it, into which targets,
// with which sampling and parameters, chosen by the Filter, FXAA and Sharpen
// options and by the shaders and targets that exist.
#pragma once

#include <vector>

#include "runtime/host/gpu/gpu_device.h"

struct PostFrame {
  int frame_width = 0;
  int frame_height = 0;
  PixelRect output;  // where the picture goes in the back buffer
  int client_width = 0;
  int client_height = 0;
  float band_top = 0.0f;  // the rows shown, as fractions of the frame height
  float band_bottom = 1.0f;
  bool aa_target = false;  // the anti-aliasing target exists
  bool overlay = false;    // an overlay texture is to be laid over the picture
  int overlay_width = 0;
  int overlay_height = 0;
  int filter = 0;   // 0 nearest, 1 bilinear, 2 bicubic, 3 sharp bilinear, 4 xBR
  int fxaa = 0;     // 0 or 1
  int sharpen = 0;  // 0 off, 1 low, 2 medium, 3 high
};

// The passes in drawing order; the device tells which shaders exist. The
// copy shader and the scaled target must exist.
std::vector<PostPass> plan_post_passes(const PostFrame& frame, const GpuDevice& device);
