// The DPMI host of the DOS extender: int 31h and its real-mode interrupt
// simulation.
#pragma once

#include <cstdint>

// int 31h: registers in and out through the CPU record.
void rt_int31_dpmi();

// Runs the built-in real-mode service `number` on the registers of the
// real-mode call structure at guest address `structure` and writes them back.
void rt_simulate_real_mode_int(unsigned number, std::uint32_t structure);
