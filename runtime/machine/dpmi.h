// The DPMI host of the DOS extender: int 31h and its real-mode interrupt
// simulation.
#pragma once

#include <cstdint>

// What a failed DPMI function leaves in AX, with CF set.
enum class DpmiError : std::uint16_t {
  none = 0,
  dos_memory_short = 0x0008,  // BX then holds the largest block
  not_provided = 0x8001,
  memory_unavailable = 0x8013,
  no_free_handle = 0x8016,
  bad_handle = 0x8023,
};

// int 31h: registers in and out through the CPU record.
void rt_int31_dpmi();

// Runs the built-in real-mode service `number` on the registers of the
// real-mode call structure at guest address `structure` and writes them back.
void rt_simulate_real_mode_int(unsigned number, std::uint32_t structure);
