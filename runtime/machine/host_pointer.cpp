/*
 * Keeps the host pointer's position and held buttons, and passes button changes on to the mouse
 * driver.
 */
#include "runtime/machine/host_pointer.h"

#include <algorithm>

#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/video_mode.h"

HostPointer g_host_pointer;

std::uint32_t rt_mouse_buttons() { return g_host_pointer.buttons; }

void move_host_pointer(int dx, int dy) {
  g_host_pointer.x = std::max(g_host_pointer.x + dx, 0);
  g_host_pointer.y = std::max(g_host_pointer.y + dy, 0);
  // Without a frame the width is 0, and clamping to width - 1 would put the pointer at -1.
  if (g_video.width != 0) g_host_pointer.x = std::min(g_host_pointer.x, g_video.width - 1);
  if (g_video.height != 0) g_host_pointer.y = std::min(g_host_pointer.y, g_video.height - 1);
}

void change_host_buttons(std::uint32_t buttons, bool pressed) {
  if (pressed) g_host_pointer.buttons |= buttons;
  else g_host_pointer.buttons &= ~buttons;
  rt_mouse_button(buttons, pressed);
}
