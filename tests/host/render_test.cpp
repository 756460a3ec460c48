/*
 * Feeds the renderer its window facts through three plain callbacks that read g_test_window, so a
 * test changes what the renderer sees by assigning to that global, without installing the device
 * again. RenderTest resets those facts and restores the host options around each test; the
 * fixtures derived from it add a recording fake or a real OpenGL device. In both, the old device
 * is released, the new one installed and its post shaders created, in that order, before a frame
 * is drawn.
 */
#include "tests/host/render_test.h"

#include <memory>

#include "runtime/host/gpu/gl_device.h"
#include "runtime/host/render_frame.h"
#include "runtime/host/widescreen.h"

TestWindow g_test_window;

namespace {

bool test_game_area(GameArea& area) {
  area = g_test_window.area;
  return true;
}

// The two sizes passed in are ignored, so a test that changes the game area has to set a matching
// output itself.
void test_output_rect(int, int, int& x, int& y, int& w, int& h) {
  x = g_test_window.output.x;
  y = g_test_window.output.y;
  w = g_test_window.output.width;
  h = g_test_window.output.height;
}

void test_virtual_screen(int& width, int& height) {
  width = g_test_window.screen_width;
  height = g_test_window.screen_height;
}

}  // namespace

void RenderTest::SetUp() {
  GuestMachineTest::SetUp();
  g_test_window = TestWindow{};
  saved_options_ = g_host_options;
  g_widescreen.top_fraction = 0.0f;
  g_widescreen.bottom_fraction = 1.0f;
}

void RenderTest::TearDown() {
  rt_release_gpu_device();
  g_host_options = saved_options_;
  GuestMachineTest::TearDown();
}

RenderWindow RenderTest::test_render_window() const {
  return {&test_game_area, &test_output_rect, &test_virtual_screen};
}

void FakeDeviceTest::SetUp() {
  RenderTest::SetUp();
  install_fake();
}

void FakeDeviceTest::install_fake() {
  rt_release_gpu_device();
  auto fake = std::make_unique<FakeGpuDevice>();
  // Taken before the move gives up ownership; the pointer is good only until the device is next
  // released.
  device = fake.get();
  ASSERT_TRUE(rt_install_gpu_device(std::move(fake), test_render_window()));
  rt_create_post_shaders();
  device->calls.clear();
}

void FakeDeviceTest::render(int width, int height) {
  const std::vector<std::uint32_t> frame(static_cast<std::size_t>(width * height));
  rt_render_frame(frame.data(), width, height, nullptr, 0, 0);
}

// One hidden window for the whole test program: the GL driver stays loaded
// until the process ends.
SDL_Window* GlDeviceTest::shared_window() {
  // The initialiser runs once per process, so a failure is kept too: later tests get the same null
  // and stop at the check in SetUp.
  static SDL_Window* window = [] {
    // The real device needs a display; the tests' default video driver has none.
    if (SDL_VideoInit("x11") != 0) return static_cast<SDL_Window*>(nullptr);
    return SDL_CreateWindow("render test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  }();
  return window;
}

void GlDeviceTest::SetUp() {
  RenderTest::SetUp();
  sdl_window = shared_window();
  ASSERT_NE(sdl_window, nullptr) << SDL_GetError();
}

void GlDeviceTest::start(PostShaderSources sources) {
  rt_release_gpu_device();
  std::unique_ptr<GlDevice> device = GlDevice::create(sdl_window, std::move(sources), nullptr);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(rt_install_gpu_device(std::move(device), test_render_window()));
  rt_create_post_shaders();
}

std::vector<std::uint32_t> GlDeviceTest::render(const std::vector<std::uint32_t>& frame, int width,
                                                int height,
                                                const std::vector<std::uint32_t>& overlay,
                                                int overlay_width, int overlay_height) {
  rt_render_frame(frame.data(), width, height, overlay.empty() ? nullptr : overlay.data(),
                  overlay_width, overlay_height);
  std::vector<std::uint32_t> pixels;
  int shown_width = 0;
  int shown_height = 0;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return no value and so do not compile
  // in a function that must return one.
  EXPECT_TRUE(rt_read_back_window(pixels, shown_width, shown_height));
  EXPECT_EQ(shown_width, g_test_window.area.width);
  EXPECT_EQ(shown_height, g_test_window.area.height);
  return pixels;
}
