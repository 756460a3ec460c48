// How the screen layer's low-level routines reach the PC services: the video
// BIOS, DOS, DPMI and mouse driver software interrupts raised with the
// registers as they stand, the I/O ports, and the segment register that a
// routine pushed and pops again.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/software_interrupt.h"

// DOS functions (AH of int 21h) that set and get an interrupt vector.
inline constexpr std::uint8_t kDosSetVector = 0x25;
inline constexpr std::uint8_t kDosGetVector = 0x35;

// VESA BIOS functions (AX of int 10h).
inline constexpr std::uint16_t kVbeModeInformation = 0x4F01;
inline constexpr std::uint16_t kVbeSetMode = 0x4F02;

inline void raise_video_interrupt() { rt_software_interrupt(0x10, current_caller_address()); }
inline void raise_dos_interrupt() { rt_software_interrupt(0x21, current_caller_address()); }
inline void raise_dpmi_interrupt() { rt_software_interrupt(0x31, current_caller_address()); }
inline void raise_mouse_interrupt() { rt_software_interrupt(0x33, current_caller_address()); }

inline std::uint8_t port_in(std::uint16_t port) {
  return rt_port_in_byte(port, current_caller_address());
}
inline void port_out(std::uint16_t port, std::uint8_t value) {
  rt_port_out_byte(port, value, current_caller_address());
}

// The end-of-interrupt command to the master interrupt controller.
inline void end_of_interrupt() {
  constexpr std::uint8_t kEndOfInterrupt = 0x20;
  port_out(kPicMasterCommand, kEndOfInterrupt);
}

inline void pop_segment(SegmentRegister reg, std::uint16_t selector) {
  if (segment_selector(g_cpu, reg) != selector) rt_load_segment(reg, selector);
}
