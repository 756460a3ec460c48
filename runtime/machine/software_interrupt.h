// "int n" in a game function: the game's own handler when it hooked the
// vector, else the runtime's service for that interrupt.
#pragma once

#include <cstdint>

// `site` is the guest address of the instruction. The first call starts the
// host timer that drives the poll.
void rt_software_interrupt(unsigned n, std::uint32_t site);
