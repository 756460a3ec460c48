// The GPU side of the presenter: the device on the window, the post shaders
// and the drawing of one frame through the filter passes.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

// Makes the GPU device (an OpenGL context) on the window; false when none can
// be made.
bool rt_create_gpu_device(SDL_Window* window);
// Compiles the post shaders, logs what is missing and the device line, and
// marks the device ready.
void rt_create_post_shaders();
bool rt_device_ready();

// Draws one 32-bit frame (0xFFRRGGBB) into the window, with an optional
// overlay (alpha 0 = transparent) laid over it, and shows it.
void rt_render_frame(const std::uint32_t* frame32, int width, int height,
                     const std::uint32_t* overlay, int overlay_width, int overlay_height);

// Shows the last drawn picture again, with what is drawn over it (the menu
// strip) drawn anew; nothing before the first picture.
void rt_show_again();

// The window's picture as last shown, top-left client-sized part, as 32-bit
// ARGB rows from the top; false when there is none or no scaled target holds
// the filtered picture (the frame itself is the shot then).
bool rt_read_back_window(std::vector<std::uint32_t>& pixels, int& width, int& height);
