// The device the renderer draws with and the window facts it asks for. Window
// creation installs the OpenGL device; tests install their own device and
// window.
#pragma once

#include <memory>

#include "runtime/host/gpu/gpu_device.h"
#include "runtime/host/presenter.h"
#include "runtime/host/widescreen.h"

// The bounding box of all displays, at least 640 x 480: the back buffer's
// size before the window asks for more.
void rt_virtual_screen_size(int& width, int& height);

struct RenderWindow {
  bool (*game_area)(GameArea& area) = rt_game_area;
  void (*output_rect)(int client_width, int client_height, int& x, int& y, int& w,
                      int& h) = rt_compute_output_rect;
  void (*virtual_screen)(int& width, int& height) = rt_virtual_screen_size;
};

// Makes the device's back buffer at the virtual screen's size; false (and no
// device) when it cannot be made.
bool rt_install_gpu_device(std::unique_ptr<GpuDevice> device, const RenderWindow& window);
// Drops the device and everything the renderer kept of it.
void rt_release_gpu_device();
