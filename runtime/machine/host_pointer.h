// The host's pointer as the machine sees it: the cursor in frame pixels and
// the buttons held (1 left, 2 right, 4 middle). The event pump moves it and
// changes the buttons; the mouse driver reads it and places the cursor.
#pragma once

#include <cstdint>

struct HostPointer {
  int x = 0;
  int y = 0;
  std::uint32_t buttons = 0;
};

extern HostPointer g_host_pointer;

inline constexpr std::uint32_t kLeftButton = 1;
inline constexpr std::uint32_t kRightButton = 2;
inline constexpr std::uint32_t kMiddleButton = 4;

// The host buttons held now.
std::uint32_t rt_mouse_buttons();

// Moves the pointer by host pixels, kept inside the frame (once there is
// one), as a motion of the host's mouse does.
void move_host_pointer(int dx, int dy);

// Holds (`pressed`) or lets go of the host buttons in `buttons` and reports
// the change to the mouse driver.
void change_host_buttons(std::uint32_t buttons, bool pressed);
