// How the services turn the guest's segment:offset arguments into flat guest
// addresses. In protected mode DS is flat and ES carries its selector's base;
// while a real-mode interrupt is simulated, the real-mode DS and ES of that
// call are paragraph numbers and offsets are 16 bits wide.
#pragma once

#include <cstdint>

struct RealModeContext {
  bool active = false;  // a simulated real-mode interrupt is running
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
};

extern RealModeContext g_real_mode;

// The guest address of ES:(E)DI and DS:(E)DX style arguments.
std::uint32_t rt_es_linear(std::uint32_t offset);
std::uint32_t rt_ds_linear(std::uint32_t offset);

// A service hands back a segment in ES.
void rt_set_es(std::uint16_t value);
