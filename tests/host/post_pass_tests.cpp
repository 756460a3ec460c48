/*
 * Checks the list of drawing passes planned for one frame, with a fake device that only has to say
 * which shaders are missing. The full chain runs from the source through anti-aliasing, the
 * upscale and the overlay to the back buffer, each pass reading or drawing over what an earlier
 * one left. The tests compare first which passes are chosen, then the sizes, texture bands and
 * shader constants they carry.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runtime/host/post_passes.h"
#include "tests/host/fake_gpu_device.h"

namespace {

// A 320 x 200 frame drawn at (160, 0, 1280, 960) in a 1600 x 960 client area.
PostFrame frame_with(int filter, int fxaa, int sharpen) {
  PostFrame frame;
  frame.frame_width = 320;
  frame.frame_height = 200;
  frame.output = {160, 0, 1280, 960};
  frame.client_width = 1600;
  frame.client_height = 960;
  frame.aa_target = true;
  frame.filter = filter;
  frame.fxaa = fxaa;
  frame.sharpen = sharpen;
  return frame;
}

// What decides each pass, without the sizes every pass shares.
struct PassChoice {
  Surface target;
  Surface texture;
  PostShader shader;
  bool linear;
  // The defaulted comparison lets a whole vector of choices be checked in one EXPECT_EQ.
  bool operator==(const PassChoice&) const = default;
};

std::vector<PassChoice> choices(const std::vector<PostPass>& passes) {
  std::vector<PassChoice> result;
  for (const PostPass& pass : passes) {
    result.push_back({pass.target, pass.texture, pass.shader, pass.linear});
  }
  return result;
}

constexpr PassChoice kAntiAliasing{Surface::aa_target, Surface::source, PostShader::fxaa, true};
constexpr PassChoice kShowCopy{Surface::back_buffer, Surface::scaled_target, PostShader::copy,
                               false};
constexpr PassChoice kShowSharpened{Surface::back_buffer, Surface::scaled_target,
                                    PostShader::sharpen, false};

// The upscale reads the frame itself unless anti-aliasing ran before it; then it must read
// aa_target, or the smoothed picture would be lost.
PassChoice upscale(PostShader shader, bool linear, Surface from = Surface::source) {
  return {Surface::scaled_target, from, shader, linear};
}

// What every filter with a missing shader falls back to, even xBR, which itself samples without
// linear filtering.
const PassChoice kLinearCopy = upscale(PostShader::copy, true);

struct SelectionCase {
  const char* name;
  int filter;
  int fxaa;
  int sharpen;
  std::set<PostShader> missing;
  bool aa_target;
  std::vector<PassChoice> expected;
};

// A missing shader never leaves a gap in the chain. Without the fxaa shader or its target that
// pass drops out and the upscale reads the source again; without the sharpen shader the last pass
// becomes a plain copy.
TEST(PostPasses, FilterFxaaSharpenAndMissingShadersChooseThePasses) {
  // clang-format off
  const SelectionCase cases[] = {
      {"nearest", 0, 0, 0, {}, true, {upscale(PostShader::copy, false), kShowCopy}},
      {"bilinear", 1, 0, 0, {}, true, {upscale(PostShader::copy, true), kShowCopy}},
      {"bicubic", 2, 0, 0, {}, true, {upscale(PostShader::bicubic, true), kShowCopy}},
      {"sharp bilinear", 3, 0, 0, {}, true, {upscale(PostShader::sharp_bilinear, true), kShowCopy}},
      {"xBR", 4, 0, 0, {}, true, {upscale(PostShader::xbr, false), kShowCopy}},
      {"xBR missing", 4, 0, 0, {PostShader::xbr}, true, {kLinearCopy, kShowCopy}},
      {"bicubic missing", 2, 0, 0, {PostShader::bicubic}, true, {kLinearCopy, kShowCopy}},
      {"sharp bilinear missing", 3, 0, 0, {PostShader::sharp_bilinear}, true,
       {kLinearCopy, kShowCopy}},
      {"anti-aliasing first", 4, 1, 0, {}, true,
       {kAntiAliasing, upscale(PostShader::xbr, false, Surface::aa_target), kShowCopy}},
      {"anti-aliasing shader missing", 0, 1, 0, {PostShader::fxaa}, true,
       {upscale(PostShader::copy, false), kShowCopy}},
      {"anti-aliasing target missing", 0, 1, 0, {}, false,
       {upscale(PostShader::copy, false), kShowCopy}},
      {"sharpened", 1, 0, 2, {}, true, {kLinearCopy, kShowSharpened}},
      {"sharpening missing", 1, 0, 3, {PostShader::sharpen}, true, {kLinearCopy, kShowCopy}},
  };
  // clang-format on
  for (const SelectionCase& c : cases) {
    // A new device for each case keeps one case's missing shaders out of the next.
    FakeGpuDevice device;
    device.missing_shaders = c.missing;
    PostFrame frame = frame_with(c.filter, c.fxaa, c.sharpen);
    frame.aa_target = c.aa_target;
    EXPECT_EQ(choices(plan_post_passes(frame, device)), c.expected) << c.name;
  }
}

TEST(PostPasses, ScalingFiltersGetTheOutputPixelsPerSourcePixelCountingTheBand) {
  FakeGpuDevice device;
  for (int filter : {3, 4}) {
    PostFrame frame = frame_with(filter, 0, 0);
    // With anti-aliasing off the upscale is the first pass. Its c2 starts with 1280 / 320 = 4 and
    // 960 / 200 = 4.8.
    EXPECT_EQ(plan_post_passes(frame, device)[0].c2,
              (std::array<float, 4>{4.0f, 4.8f, 0.0f, 0.0f}));
    // The band cuts 25 rows from the top and from the bottom, and the remaining 150 fill the same
    // 960 pixels: 960 / 150 = 6.4. The width is not touched.
    frame.band_top = 25.0f / 200.0f;  // a band of 150 rows
    frame.band_bottom = 175.0f / 200.0f;
    EXPECT_EQ(plan_post_passes(frame, device)[0].c2,
              (std::array<float, 4>{4.0f, 6.4f, 0.0f, 0.0f}));
  }
}

TEST(PostPasses, SharpeningStrengthFollowsTheOption) {
  FakeGpuDevice device;
  const float strengths[] = {0.3f, 0.6f, 1.0f};
  for (int sharpen = 1; sharpen <= 3; ++sharpen) {
    // Sharpening happens in the last pass, so back() finds it whatever comes before.
    EXPECT_EQ(plan_post_passes(frame_with(0, 0, sharpen), device).back().c2[0],
              strengths[sharpen - 1]);
  }
}

// The band must be cut out exactly once. Anti-aliasing works on the whole frame, the upscale and
// the overlay take the rows from 0.125 to 0.875, and the last pass shows the finished target from
// 0 to 1; a band there too would crop the picture twice.
TEST(PostPasses, TheBandIsOnTheUpscaleAndOverlayOnlyAndTheBackBufferIsClearedFirst) {
  FakeGpuDevice device;
  PostFrame frame = frame_with(4, 1, 1);
  frame.band_top = 0.125f;
  frame.band_bottom = 0.875f;
  frame.overlay = true;
  frame.overlay_width = 1280;
  frame.overlay_height = 800;
  const std::vector<PostPass> passes = plan_post_passes(frame, device);
  ASSERT_EQ(passes.size(), 4u);
  const PostPass& aa = passes[0];
  const PostPass& up = passes[1];
  const PostPass& overlay = passes[2];
  const PostPass& show = passes[3];

  EXPECT_EQ(aa.viewport, (PixelRect{0, 0, 320, 200}));
  EXPECT_EQ(aa.tex_top, 0.0f);
  EXPECT_EQ(aa.tex_bottom, 1.0f);
  // The scaled target holds the picture alone, starting at 0, 0; the offset of 160 comes in only
  // with the last pass.
  EXPECT_EQ(up.viewport, (PixelRect{0, 0, 1280, 960}));
  EXPECT_EQ(up.texture_width, 320);
  EXPECT_EQ(up.tex_top, 0.125f);
  EXPECT_EQ(up.tex_bottom, 0.875f);

  EXPECT_EQ(overlay.target, Surface::scaled_target);
  EXPECT_EQ(overlay.texture, Surface::overlay);
  EXPECT_EQ(overlay.shader, PostShader::overlay);
  EXPECT_TRUE(overlay.linear);
  // Blending keeps the upscaled picture visible under the overlay, which is drawn into the same
  // target.
  EXPECT_TRUE(overlay.blend);
  EXPECT_EQ(overlay.texture_width, 1280);
  EXPECT_EQ(overlay.texture_height, 800);
  EXPECT_EQ(overlay.viewport, (PixelRect{0, 0, 1280, 960}));
  EXPECT_EQ(overlay.tex_top, 0.125f);
  EXPECT_EQ(overlay.tex_bottom, 0.875f);

  // The clear covers the whole client area, not just the viewport, so that the strips beside the
  // picture hold no remains of earlier frames.
  EXPECT_EQ(show.clear_first, (PixelRect{0, 0, 1600, 960}));
  EXPECT_EQ(show.viewport, (PixelRect{160, 0, 1280, 960}));
  EXPECT_EQ(show.texture_width, 1280);
  EXPECT_EQ(show.texture_height, 960);
  EXPECT_EQ(show.tex_top, 0.0f);
  EXPECT_EQ(show.tex_bottom, 1.0f);
  for (const PostPass& pass : {aa, up, show}) EXPECT_FALSE(pass.blend);
  for (const PostPass& pass : {aa, up, overlay}) EXPECT_EQ(pass.clear_first, PixelRect{});

  // The overlay has no fallback shader: its pass is left out and the other three remain.
  device.missing_shaders = {PostShader::overlay};
  EXPECT_EQ(plan_post_passes(frame, device).size(), 3u);
}

}  // namespace
