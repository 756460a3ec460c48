#include "runtime/machine/host_pointer.h"

#include "runtime/machine/mouse_driver.h"

HostPointer g_host_pointer;

std::uint32_t rt_mouse_buttons() { return g_host_pointer.buttons; }

void change_host_buttons(std::uint32_t buttons, bool pressed) {
  if (pressed) g_host_pointer.buttons |= buttons;
  else g_host_pointer.buttons &= ~buttons;
  rt_mouse_button(buttons, pressed);
}
