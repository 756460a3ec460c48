/*
 * Draws frames through rt_render_frame into a fake device that records its operations as strings,
 * then compares those strings, in order, with what the frame should have caused. Tests steer the
 * renderer through the window facts in g_test_window, the options in g_host_options and the
 * failure switches on the fake. Textures and the back buffer live on between frames, so several
 * tests render once to reach a steady state, clear device->calls, change an input and render
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "runtime/host/render_frame.h"
#include "tests/host/render_test.h"

namespace {

using Calls = std::vector<std::string>;
using RenderFrame = FakeDeviceTest;

// The window of the fixture: a 100 x 80 game area 20 rows down, the picture
// at (10, 0, 80, 80), an 800 x 600 virtual screen.
const Calls kFirstFrame = {"create source 16x12", "create aa 16x12",  "create scaled 80x80",
                           "upload source",       "pass into scaled", "pass into back buffer",
                           "present 100x80 at 20"};
// A frame with nothing to rebuild: kFirstFrame less its three create calls.
const Calls kLaterFrame = {"upload source", "pass into scaled", "pass into back buffer",
                           "present 100x80 at 20"};

// The aa texture is made at the source's size even with fxaa at 0. The last part changes both
// sizes at once: source and aa follow the 32x24 frame, scaled follows the 100x75 output rectangle,
// and each old texture is released just before its replacement is created.
TEST_F(RenderFrame, TexturesAreMadeOnTheFirstFrameAndOnlyRemadeWhenTheirSizeChanges) {
  g_host_options.fxaa = 0;
  render(16, 12);
  EXPECT_EQ(device->calls, kFirstFrame);
  device->calls.clear();
  render(16, 12);
  EXPECT_EQ(device->calls, kLaterFrame);

  device->calls.clear();
  g_test_window.output = {0, 0, 100, 75};
  render(32, 24);
  EXPECT_EQ(device->calls,
            (Calls{"release source", "create source 32x24", "release aa", "create aa 32x24",
                   "release scaled", "create scaled 100x75", "upload source", "pass into scaled",
                   "pass into back buffer", "present 100x80 at 20"}));
}

TEST_F(RenderFrame, AnOverlayTextureFollowsTheOverlaysSize) {
  const std::vector<std::uint32_t> frame(16 * 12);
  const std::vector<std::uint32_t> overlay(64 * 48);
  rt_render_frame(frame.data(), 16, 12, overlay.data(), 64, 48);
  rt_render_frame(frame.data(), 16, 12, overlay.data(), 64, 48);
  rt_render_frame(frame.data(), 16, 12, overlay.data(), 32, 24);
  rt_render_frame(frame.data(), 16, 12, nullptr, 0, 0);
  const Calls& calls = device->calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "create overlay 64x48"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "create overlay 32x24"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "upload overlay"), 3);
  // Each of the four frames draws its picture into the scaled target, and the three with an
  // overlay add one more pass: 4 + 3 = 7.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "pass into scaled"), 4 + 3);
}

struct DeviceStateCase {
  const char* name;
  DeviceStatus status;
  bool reset_fails;
  Calls expected;
};

// A lost device gets no calls at all, not even releases. A reset needs all four surfaces released
// first, and then the frame runs like a first one; if the reset fails, the frame ends there.
TEST_F(RenderFrame, ALostDeviceDrawsNothingAndOneThatNeedsAResetIsResetFirst) {
  const Calls released = {"release source", "release aa", "release scaled", "release overlay"};
  auto then = [](Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const DeviceStateCase cases[] = {
      {"lost", DeviceStatus::lost, false, {}},
      {"needs a reset", DeviceStatus::needs_reset, false,
       then(then(released, {"reset 800x600"}), kFirstFrame)},
      {"reset fails", DeviceStatus::needs_reset, true, then(released, {"reset 800x600"})},
  };
  for (const DeviceStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    render(16, 12);
    device->calls.clear();
    device->next_status = c.status;
    device->reset_fails = c.reset_fails;
    render(16, 12);
    EXPECT_EQ(device->calls, c.expected);
    // One fake serves all the cases, so it must be ready again for the next one's opening render.
    device->next_status = DeviceStatus::ready;
    device->reset_fails = false;
  }
}

// Each dimension of the new back buffer is the larger of the two: a 1000x500 area on an 800x600
// screen gives 1000x600. The releases are recorded although no frame has been drawn yet.
TEST_F(RenderFrame, AGameAreaLargerThanTheBackBufferGrowsItToTheAreaAtLeast) {
  g_test_window.area = {0, 1000, 500};
  g_test_window.output = {0, 0, 1000, 500};
  render(16, 12);
  ASSERT_GE(device->calls.size(), 5u);
  EXPECT_EQ(Calls(device->calls.begin(), device->calls.begin() + 5),
            (Calls{"release source", "release aa", "release scaled", "release overlay",
                   "reset 1000x600"}));
  device->calls.clear();
  render(16, 12);
  EXPECT_EQ(device->calls.front(), "upload source");  // the grown buffer holds the area now

  device->calls.clear();
  device->reset_fails = true;
  g_test_window.area = {0, 1000, 700};
  render(16, 12);
  EXPECT_EQ(device->calls.back(), "reset 1000x700");  // nothing drawn after the failure
}

TEST_F(RenderFrame, AnEmptyGameAreaShowsNothing) {
  g_test_window.area = {20, 100, 0};
  render(16, 12);
  EXPECT_TRUE(device->calls.empty());
}

// The failed create ends the frame before the other textures, the upload and the present.
TEST_F(RenderFrame, ASourceTextureThatCannotBeMadeSkipsTheFrameAndIsTriedAgainNextFrame) {
  device->failing_textures = {Surface::source};
  render(16, 12);
  EXPECT_EQ(device->calls, (Calls{"create source 16x12"}));
  device->failing_textures.clear();
  device->calls.clear();
  render(16, 12);
  EXPECT_EQ(device->calls, kFirstFrame);
}

struct FallbackCase {
  const char* name;
  std::set<PostShader> missing_shaders;
  std::set<Surface> failing_textures;
  int filter;
  std::string stretch;
};

TEST_F(RenderFrame, WithoutTheCopyShaderOrTheScaledTargetTheSourceIsStretched) {
  const FallbackCase cases[] = {
      {"no copy shader, nearest", {PostShader::copy}, {}, 0, "stretch 100x80 to 10,0 80x80 point"},
      {"no copy shader, xBR", {PostShader::copy}, {}, 4, "stretch 100x80 to 10,0 80x80 linear"},
      {"no scaled target", {}, {Surface::scaled_target}, 1, "stretch 100x80 to 10,0 80x80 linear"},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This replaces `device`, so the case's failures must be set after it. A fresh fake also has
    // no scaled target left over from an earlier case, which would keep the failing create from
    // being tried.
    install_fake();
    device->missing_shaders = c.missing_shaders;
    device->failing_textures = c.failing_textures;
    g_host_options.filter = c.filter;
    render(16, 12);
    EXPECT_TRUE(device->passes.empty());
    ASSERT_GE(device->calls.size(), 2u);
    EXPECT_EQ(device->calls[device->calls.size() - 2], c.stretch);
    EXPECT_EQ(device->calls.back(), "present 100x80 at 20");
  }
}

// The size read back is the whole 100x80 game area, not the 80x80 picture inside it.
TEST_F(RenderFrame, TheWindowIsReadBackOnlyWhileAScaledTargetHoldsThePicture) {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  EXPECT_FALSE(rt_read_back_window(pixels, width, height));  // nothing drawn yet
  render(16, 12);
  device->calls.clear();
  ASSERT_TRUE(rt_read_back_window(pixels, width, height));
  EXPECT_EQ(device->calls, Calls{"read back 100x80"});
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 80);

  install_fake();
  device->failing_textures = {Surface::scaled_target};
  render(16, 12);  // drawn by the plain stretch
  EXPECT_FALSE(rt_read_back_window(pixels, width, height));
}

TEST_F(RenderFrame, MissingCopyShaderIsLoggedOnceWithTheDeviceLine) {
  // SetUp has already installed one device, so the line is counted relative to the log as it
  // stands now.
  const std::size_t device_lines = log_count("video: OpenGL 3.3, back buffer 800x600\n");
  rt_release_gpu_device();
  auto fake = std::make_unique<FakeGpuDevice>();
  // install_fake would not do here: it creates the shaders itself, before one could be marked
  // missing.
  fake->missing_shaders = {PostShader::copy};
  ASSERT_TRUE(rt_install_gpu_device(std::move(fake), test_render_window()));
  EXPECT_FALSE(rt_device_ready());
  rt_create_post_shaders();
  EXPECT_TRUE(rt_device_ready());
  EXPECT_EQ(log_count("video: post shaders unavailable, plain scaling only\n"), 1u);
  EXPECT_EQ(log_count("video: OpenGL 3.3, back buffer 800x600\n"), device_lines + 1);
}

}  // namespace
