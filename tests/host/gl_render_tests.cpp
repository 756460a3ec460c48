/*
 * Draws small frames through the OpenGL renderer, reads the window back and compares it with a
 * picture computed on the CPU. The options, the widescreen band and the window layout are globals
 * that a test sets before it calls render. Nearest copies have to match exactly, while the other
 * filters may differ by two steps per channel. Further tests cover a back buffer that can't be
 * made, shaders that don't compile, and reading back before a frame was shown.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/host/render_frame.h"
#include "runtime/host/widescreen.h"
#include "tests/host/render_test.h"
#include "tests/support/filter_reference.h"

namespace {

// Opaque black in ARGB order, expected in the window wherever the output rectangle does not reach.
constexpr std::uint32_t kBlack = 0xFF000000;

// A frame of distinct colours: every pixel differs from its neighbours,
// but for a grey border two pixels wide. (Where textures clamp at their edge,
// duplicated pixels make the filters' comparisons ties, which the GPU and
// the CPU may break differently.)
std::vector<std::uint32_t> test_frame(int width, int height, int border) {
  std::vector<std::uint32_t> frame;
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A fixed seed and unsigned wrap-around give the same frame in each run. The state also
      // advances for border pixels, so the inner colours do not depend on the border's width.
      state = state * 1664525u + 1013904223u;
      const bool inside = x >= border && y >= border && x < width - border && y < height - border;
      // Takes the upper 24 bits of the state as the colour, because the low bits of such a
      // generator repeat after short periods.
      frame.push_back(inside ? 0xFF000000 | (state >> 8) : 0xFF404040);
    }
  }
  return frame;
}

// Each frame pixel repeated over a whole-number scale, placed at `out` in a
// black client area.
std::vector<std::uint32_t> scaled_nearest(const std::vector<std::uint32_t>& frame, int width,
                                          int height, const PixelRect& out) {
  const GameArea& area = g_test_window.area;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(area.width * area.height), kBlack);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Multiplies before dividing, since the whole-number scale would otherwise round to 0. With
      // 16 frame pixels over 48 window pixels, x = 5 gives 5 * 16 / 48 = 1. The output must lie
      // inside the area, or the writes land in the wrong row or past the end.
      picture[static_cast<std::size_t>((out.y + y) * area.width + out.x + x)] =
          frame[static_cast<std::size_t>(y * height / out.height * width + x * width / out.width)];
    }
  }
  return picture;
}

// The options and band of one filter case, and the picture expected from
// the passes they choose, computed on the CPU.
struct FilterCase {
  const char* name;
  // 0 is nearest, 1 bilinear, 2 bicubic, 3 sharp bilinear and 4 xBR, as expected_picture reads it.
  int filter;
  int fxaa;
  // An index from 0 to 3 into the strengths in expected_picture, where 0 leaves the pass out.
  int sharpen;
  PixelRect output;
  // The part of the frame's height that is shown. From 0.25 to 0.75 of 12 rows, the middle 6 fill
  // the output.
  float band_top;
  float band_bottom;
  bool overlay;
};

constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 12;
constexpr int kOverlayWidth = 24;
constexpr int kOverlayHeight = 20;

// Transparent, half and fully covering pixels in a pattern of their own.
std::vector<std::uint32_t> test_overlay() {
  std::vector<std::uint32_t> overlay;
  for (int y = 0; y < kOverlayHeight; ++y) {
    for (int x = 0; x < kOverlayWidth; ++x) {
      // Pixel (0, 0) is transparent, (1, 0) is opaque because its product is even, and (1, 1) is
      // half covering.
      const std::uint32_t alpha = (x + y) % 3 == 0 ? 0x00 : (x * y) % 2 == 0 ? 0xFF : 0x80;
      // The sum reaches at most 0x20C122, so it may carry from blue into green but never touches
      // the alpha byte.
      overlay.push_back(alpha << 24 | (0x20C040 + static_cast<std::uint32_t>(x * 9 + y)));
    }
  }
  return overlay;
}

// Follows the passes in their order: anti-aliasing at frame size, scaling of the band to output
// size, the overlay, then sharpening. A result that a later pass reads is quantized first, because
// the rounding between passes is part of the expected picture.
FloatImage expected_picture(const FilterCase& c, const FloatImage& frame,
                            const FloatImage& overlay) {
  const int w = c.output.width;
  const int h = c.output.height;
  FloatImage upscale_from = frame;
  if (c.fxaa == 1) {
    upscale_from = quantized(draw_quad(kFrameWidth, kFrameHeight, 0.0f, 1.0f,
                                       [&](float u, float v) { return fxaa_filter(frame, u, v); }));
  }
  const float kx = static_cast<float>(w) / kFrameWidth;
  // Only the band's rows are stretched over the output height. For 64x48 with the band 0.25 to
  // 0.75, kx is 64 / 16 = 4 and ky is 48 / 6 = 8.
  const float ky = static_cast<float>(h) / (kFrameHeight * (c.band_bottom - c.band_top));
  FloatImage scaled = quantized(draw_quad(w, h, c.band_top, c.band_bottom, [&](float u, float v) {
    switch (c.filter) {
      case 2:
        return bicubic_filter(upscale_from, u, v);
      case 3:
        return sharp_bilinear_filter(upscale_from, u, v, kx, ky);
      case 4:
        // xBR is given the horizontal scale alone, also in the band case where the vertical one is
        // twice as large.
        return xbr_filter(upscale_from, u, v, kx);
      default:
        return copy_filter(upscale_from, u, v, c.filter == 1);
    }
  }));
  if (c.overlay) {
    const FloatImage under = scaled;
    scaled = quantized(draw_quad(w, h, c.band_top, c.band_bottom, [&](float u, float v) {
      const int x = static_cast<int>(u * static_cast<float>(w));
      // Removes the band from v to find the output row again: v = 0.5 in the band 0.25 to 0.75 at
      // height 48 gives row 24. The overlay itself is sampled with v as it stands, so it is cut to
      // the same band as the frame.
      const int y =
          static_cast<int>((v - c.band_top) / (c.band_bottom - c.band_top) * static_cast<float>(h));
      return blend_over(under.at(x, y), sample_linear(overlay, u, v));
    }));
  }
  if (c.sharpen == 0) return scaled;
  const float strength[] = {0.0f, 0.3f, 0.6f, 1.0f};
  // The scaled picture already holds just the band, so this pass covers it from 0 to 1. Using the
  // band again would cut it twice.
  return draw_quad(w, h, 0.0f, 1.0f, [&](float u, float v) {
    return sharpen_filter(scaled, u, v, strength[c.sharpen]);
  });
}

// The largest difference of one channel, in steps of 1/255, between the
// read-back picture inside `out` and the expected one.
int largest_difference(const std::vector<std::uint32_t>& shown, const PixelRect& out,
                       const std::vector<std::uint32_t>& expected) {
  int largest = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // The window picture has rows as wide as the area, while the expected one has rows as wide
      // as the output.
      const std::uint32_t got =
          shown[static_cast<std::size_t>((out.y + y) * g_test_window.area.width + out.x + x)];
      const std::uint32_t want = expected[static_cast<std::size_t>(y * out.width + x)];
      for (int shift : {0, 8, 16, 24}) {
        // Both channels become signed before the subtraction, as an unsigned difference would wrap
        // for a darker pixel.
        const int difference = std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                        static_cast<int>((want >> shift) & 0xFF));
        largest = std::max(largest, difference);
      }
    }
  }
  return largest;
}

using GlRender = GlDeviceTest;

TEST_F(GlRender, EveryFilterDrawsItsFormulaWithinTwoStepsOfEachChannel) {
  const FilterCase cases[] = {
      {"bilinear", 1, 0, 0, {4, 2, 48, 36}, 0.0f, 1.0f, false},
      {"bicubic", 2, 0, 0, {4, 2, 48, 36}, 0.0f, 1.0f, false},
      {"sharp bilinear", 3, 0, 0, {0, 0, 64, 36}, 0.0f, 1.0f, false},
      {"xBR", 4, 0, 0, {0, 0, 64, 48}, 0.0f, 1.0f, false},
      {"xBR in a band", 4, 0, 0, {0, 0, 64, 48}, 0.25f, 0.75f, false},
      {"sharp bilinear in a band", 3, 0, 0, {0, 0, 48, 40}, 0.25f, 0.75f, false},
      {"sharp bilinear shrunk down", 3, 0, 0, {0, 0, 32, 8}, 0.0f, 1.0f, false},
      {"anti-aliasing", 0, 1, 0, {2, 2, 32, 24}, 0.0f, 1.0f, false},
      {"low sharpening", 0, 0, 1, {2, 2, 32, 24}, 0.0f, 1.0f, false},
      {"high sharpening", 0, 0, 3, {2, 2, 48, 36}, 0.0f, 1.0f, false},
      {"overlay", 1, 0, 0, {0, 0, 48, 36}, 0.0f, 1.0f, true},
      {"overlay in a band", 0, 0, 0, {0, 0, 48, 48}, 0.25f, 0.75f, true},
  };
  start();
  // Has to hold the largest outputs below, which are 64 wide and 48 high.
  g_test_window.area = {0, 70, 50};
  const std::vector<std::uint32_t> frame = test_frame(kFrameWidth, kFrameHeight, 2);
  const std::vector<std::uint32_t> overlay = test_overlay();
  const FloatImage frame_image = image_from_argb(frame, kFrameWidth, kFrameHeight);
  const FloatImage overlay_image = image_from_argb(overlay, kOverlayWidth, kOverlayHeight);
  for (const FilterCase& c : cases) {
    // One device serves all the cases, so each must set all the options again or it would inherit
    // those of the case before.
    g_host_options.filter = c.filter;
    g_host_options.fxaa = c.fxaa;
    g_host_options.sharpen = c.sharpen;
    g_widescreen.top_fraction = c.band_top;
    g_widescreen.bottom_fraction = c.band_bottom;
    g_test_window.output = c.output;
    const std::vector<std::uint32_t> shown =
        c.overlay ? render(frame, kFrameWidth, kFrameHeight, overlay, kOverlayWidth, kOverlayHeight)
                  : render(frame, kFrameWidth, kFrameHeight);
    const std::vector<std::uint32_t> expected =
        argb_from_image(expected_picture(c, frame_image, overlay_image));
    EXPECT_LE(largest_difference(shown, c.output, expected), 2) << c.name;
  }
}

TEST_F(GlRender, NearestCopyPutsEveryFramePixelOnItsOwnWindowPixels) {
  start();
  g_host_options.filter = 0;
  g_host_options.sharpen = 0;
  g_host_options.fxaa = 0;
  g_test_window.area = {20, 60, 44};
  const std::vector<std::uint32_t> frame = test_frame(16, 12, 0);
  // The first rectangle shows the frame at its own size and the second at three times that. The
  // whole window is compared, so the black around the output counts too.
  for (const PixelRect& out : {PixelRect{5, 4, 16, 12}, PixelRect{3, 2, 48, 36}}) {
    g_test_window.output = out;
    EXPECT_EQ(render(frame, 16, 12), scaled_nearest(frame, 16, 12, out)) << out.width;
  }
}

TEST_F(GlRender, ABackBufferThatCannotGrowSkipsTheFrameAndIsMadeAgainOnTheNextOne) {
  start();
  g_host_options.filter = 0;
  g_host_options.sharpen = 0;
  g_host_options.fxaa = 0;
  GLint limit = 0;
  // Asked after start, because the query needs a current OpenGL context.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  const std::vector<std::uint32_t> frame = test_frame(16, 12, 0);
  g_test_window.output = {10, 4, 80, 60};
  // Copied before the area changes, so the second frame is drawn with the layout that the expected
  // picture uses.
  const TestWindow normal = g_test_window;
  g_test_window.area = {0, limit + 1, 50};  // wider than any back buffer can be
  rt_render_frame(frame.data(), 16, 12, nullptr, 0, 0);

  g_test_window = normal;
  EXPECT_EQ(render(frame, 16, 12), scaled_nearest(frame, 16, 12, normal.output));
}

TEST_F(GlRender, NothingIsReadBackBeforeAFrameIsShown) {
  start();
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  EXPECT_FALSE(rt_read_back_window(pixels, width, height));
}

}  // namespace

namespace {

// A broken filter or sharpening shader loses just that effect. A broken copy or vertex shader
// turns off all the post passes, and plain_scaling_only then expects the log line that says so.
struct BrokenShaderCase {
  const char* name;
  bool vertex;  // else the fragment shader of `shader`
  PostShader shader;
  int filter;
  int sharpen;
  int expected_filter;  // the plain copy that draws instead: 0 nearest, 1 bilinear
  bool plain_scaling_only;
};

}  // namespace

TEST_F(GlRender, AShaderThatDoesNotCompileIsMissingAndTheDocumentedFallbackDraws) {
  const BrokenShaderCase cases[] = {
      {"xBR", false, PostShader::xbr, 4, 0, 1, false},
      {"bicubic", false, PostShader::bicubic, 2, 0, 1, false},
      {"sharpening", false, PostShader::sharpen, 0, 3, 0, false},
      {"copy, point stretch", false, PostShader::copy, 0, 1, 0, true},
      {"copy, linear stretch", false, PostShader::copy, 4, 1, 1, true},
      {"vertex", true, PostShader::copy, 1, 0, 1, true},
  };
  const std::vector<std::uint32_t> frame = test_frame(kFrameWidth, kFrameHeight, 2);
  const FloatImage frame_image = image_from_argb(frame, kFrameWidth, kFrameHeight);
  for (const BrokenShaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh sources for each case, so one shader is broken at a time and exactly one new error is
    // expected. That also holds for the vertex shader.
    PostShaderSources sources = default_post_shader_sources();
    (c.vertex ? sources.vertex : sources.fragment(c.shader)) = "this is no shader";
    // The log keeps growing over the cases, so the checks look at the increase.
    const std::size_t errors_before = log_count("video: shader error: ");
    const std::size_t unavailable_before =
        log_count("video: post shaders unavailable, plain scaling only\n");
    // A fatal failure inside start would only leave start itself. The macro also ends the test,
    // which can't go on without a device.
    ASSERT_NO_FATAL_FAILURE(start(std::move(sources)));
    EXPECT_EQ(log_count("video: shader error: "), errors_before + 1);
    EXPECT_EQ(log_count("video: post shaders unavailable, plain scaling only\n"),
              unavailable_before + (c.plain_scaling_only ? 1 : 0));

    g_host_options.filter = c.filter;
    g_host_options.sharpen = c.sharpen;
    g_host_options.fxaa = 0;
    g_test_window.area = {0, 56, 44};
    g_test_window.output = {4, 2, 48, 36};
    const std::vector<std::uint32_t> shown = render(frame, kFrameWidth, kFrameHeight);
    // Has no anti-aliasing, sharpening or overlay, so expected_picture comes down to a single
    // copy, even where the case asked for xBR or sharpening.
    const FilterCase plain{"plain", c.expected_filter, 0, 0, g_test_window.output, 0.0f, 1.0f,
                           false};
    const std::vector<std::uint32_t> expected =
        argb_from_image(expected_picture(plain, frame_image, FloatImage{}));
    // Nearest copies frame colours unchanged and must be exact. Bilinear gets the two steps for
    // rounding.
    EXPECT_LE(largest_difference(shown, g_test_window.output, expected),
              c.expected_filter == 0 ? 0 : 2);
    // The first and last window pixels lie outside the 48x36 output at (4, 2), so the fallback has
    // to blacken the surroundings as well.
    EXPECT_EQ(shown.front(), kBlack);
    EXPECT_EQ(shown.back(), kBlack);
  }
}

TEST_F(GlRender, TheDeviceLineNamesTheBackBufferOfTheVirtualScreen) {
  g_test_window.screen_width = 1000;
  g_test_window.screen_height = 300;
  start();
  // The width of 1000 is used as it is, while the height of 300 is raised to 480.
  EXPECT_EQ(log_count("video: OpenGL 3.3, back buffer 1000x480\n"), 1u);
  EXPECT_EQ(log_count("video: shader error"), 0u);
  EXPECT_TRUE(rt_device_ready());
}
