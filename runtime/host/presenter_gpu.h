// The GPU side as the window and the presenter reach it: the functions of
// render_frame.h unless a test puts fakes of its own in their place.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

struct PresenterGpu {
  bool (*create_device)(SDL_Window* window);
  void (*create_post_shaders)();
  bool (*device_ready)();
  void (*render_frame)(const std::uint32_t* frame32, int width, int height,
                       const std::uint32_t* overlay, int overlay_width, int overlay_height);
  bool (*read_back_window)(std::vector<std::uint32_t>& pixels, int& width, int& height);
};

const PresenterGpu& presenter_gpu();

// Installs `gpu` (not owned) in place of the real one; null restores it.
void set_presenter_gpu(const PresenterGpu* gpu);
