/*
 * Turns a frame's sizes and options into an ordered list of passes and draws nothing itself. The
 * picture goes from the source, through an optional anti-aliasing target, into the scaled target,
 * where an overlay may be blended over it, and then to the back buffer. Optional shaders are
 * looked up on the device first, so a missing one drops or simplifies its step.
 */
#include "runtime/host/post_passes.h"

namespace {

// Output pixels per source pixel across and down, counting the band.
std::array<float, 4> scale_factors(const PostFrame& frame) {
  const float across =
      static_cast<float>(frame.output.width) / static_cast<float>(frame.frame_width);
  // Just the band's rows fill the output height: 960 output rows for 400 frame rows and a band
  // from 0.1 to 0.9 give 960 / 320 = 3. The band and the frame height must not be zero.
  const float down =
      static_cast<float>(frame.output.height) /
      (static_cast<float>(frame.frame_height) * (frame.band_bottom - frame.band_top));
  return {across, down, 0.0f, 0.0f};
}

// The upscale into the scaled target, by the Filter option.
void choose_upscale(const PostFrame& frame, const GpuDevice& device, PostPass& pass) {
  pass.shader = PostShader::copy;
  // Also the fallback: filter 4 without its shader stays a copy with linear sampling.
  pass.linear = frame.filter != 0;
  if (frame.filter == 4 && device.has_shader(PostShader::xbr)) {
    pass.shader = PostShader::xbr;
    pass.linear = false;
    pass.c2 = scale_factors(frame);
  } else if (frame.filter == 2 && device.has_shader(PostShader::bicubic)) {
    pass.shader = PostShader::bicubic;
    pass.linear = true;
  } else if (frame.filter == 3 && device.has_shader(PostShader::sharp_bilinear)) {
    pass.shader = PostShader::sharp_bilinear;
    pass.linear = true;
    pass.c2 = scale_factors(frame);
  }
}

float sharpening_strength(int sharpen) {
  switch (sharpen) {
    case 1:
      return 0.3f;
    case 2:
      return 0.6f;
    // Serves 3 and above, since the planner asks only when sharpen is over 0.
    default:
      return 1.0f;
  }
}

}  // namespace

std::vector<PostPass> plan_post_passes(const PostFrame& frame, const GpuDevice& device) {
  std::vector<PostPass> passes;
  const PixelRect scaled_viewport{0, 0, frame.output.width, frame.output.height};

  Surface upscale_from = Surface::source;
  if (frame.fxaa == 1 && frame.aa_target && device.has_shader(PostShader::fxaa)) {
    PostPass aa;
    aa.target = Surface::aa_target;
    aa.texture = Surface::source;
    aa.texture_width = frame.frame_width;
    aa.texture_height = frame.frame_height;
    aa.shader = PostShader::fxaa;
    // Covers the whole frame at its own size, so the band is still cut once, by the upscale.
    aa.viewport = {0, 0, frame.frame_width, frame.frame_height};
    aa.linear = true;
    passes.push_back(aa);
    upscale_from = Surface::aa_target;
  }

  PostPass upscale;
  upscale.target = Surface::scaled_target;
  upscale.texture = upscale_from;
  upscale.texture_width = frame.frame_width;
  upscale.texture_height = frame.frame_height;
  upscale.viewport = scaled_viewport;
  upscale.tex_top = frame.band_top;
  upscale.tex_bottom = frame.band_bottom;
  choose_upscale(frame, device, upscale);
  passes.push_back(upscale);

  if (frame.overlay && device.has_shader(PostShader::overlay)) {
    PostPass overlay;
    overlay.target = Surface::scaled_target;
    overlay.texture = Surface::overlay;
    overlay.texture_width = frame.overlay_width;
    overlay.texture_height = frame.overlay_height;
    overlay.shader = PostShader::overlay;
    overlay.viewport = scaled_viewport;
    overlay.linear = true;
    // The same band as the upscale keeps the overlay aligned with the picture, whatever its own
    // resolution.
    overlay.tex_top = frame.band_top;
    overlay.tex_bottom = frame.band_bottom;
    overlay.blend = true;
    passes.push_back(overlay);
  }

  PostPass show;
  show.target = Surface::back_buffer;
  show.texture = Surface::scaled_target;
  show.texture_width = frame.output.width;
  show.texture_height = frame.output.height;
  show.viewport = frame.output;
  // Takes in the whole client area, so the borders around a smaller output are cleared too.
  show.clear_first = {0, 0, frame.client_width, frame.client_height};
  if (frame.sharpen > 0 && device.has_shader(PostShader::sharpen)) {
    show.shader = PostShader::sharpen;
    show.c2 = {sharpening_strength(frame.sharpen), 0.0f, 0.0f, 0.0f};
  }
  passes.push_back(show);
  return passes;
}
