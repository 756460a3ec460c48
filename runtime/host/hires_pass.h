// What the presenter asks of the high-resolution 3D pass: a sharper picture
// of the 3D view to lay over the frame, and its diagnostic screenshot.
#pragma once

#include <cstdint>

struct HiresPicture {
  const std::uint8_t* pixels = nullptr;  // palette indexes, width * height
  const std::uint8_t* mask = nullptr;    // 0 where the frame shows through
  int width = 0;
  int height = 0;
};

// True with a picture to lay over the last presented frame.
bool rt_compose_hires_overlay(HiresPicture& picture);
// Writes the pass's screenshot when one is due.
void rt_save_hires_shot();
