// Fixtures for the renderer: the window facts it asks for (game area, output
// rectangle, virtual screen) set by each test, and either a recording fake
// device or a real OpenGL device on a hidden window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "runtime/host/gpu/post_shader_sources.h"
#include "runtime/host/host_options.h"
#include "runtime/host/render_device.h"
#include "tests/host/fake_gpu_device.h"
#include "tests/support/guest_machine_test.h"

struct TestWindow {
  GameArea area{20, 100, 80};
  PixelRect output{10, 0, 80, 80};
  int screen_width = 800;
  int screen_height = 600;
};
// What the renderer sees; reset before each test.
extern TestWindow g_test_window;

class RenderTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  RenderWindow test_render_window() const;

 private:
  HostOptions saved_options_;
};

// The renderer on a FakeGpuDevice whose start-up calls are already cleared.
class FakeDeviceTest : public RenderTest {
 protected:
  void SetUp() override;
  // Puts a new fake in place of the device.
  void install_fake();
  // Draws a frame of this size (its pixels do not matter to the fake).
  void render(int width, int height);

  FakeGpuDevice* device = nullptr;  // owned by the renderer
};

// The renderer on OpenGL in a hidden window.
class GlDeviceTest : public RenderTest {
 protected:
  void SetUp() override;
  // Makes the device with these shader texts and compiles them.
  void start(PostShaderSources sources = default_post_shader_sources());
  // Draws the frame (and overlay) and reads the client area back.
  std::vector<std::uint32_t> render(const std::vector<std::uint32_t>& frame, int width, int height,
                                    const std::vector<std::uint32_t>& overlay = {},
                                    int overlay_width = 0, int overlay_height = 0);

  SDL_Window* sdl_window = nullptr;

 private:
  static SDL_Window* shared_window();
};
