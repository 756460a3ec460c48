// Calling int 31h the way a program does: AX and the other registers set,
// the answer read back from the CPU record.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dpmi.h"

// Where the DPMI host hands out its first block.
inline constexpr std::uint32_t kHeapStart = 0x4000000;

inline void call_dpmi(std::uint16_t function) {
  set_low_word(g_cpu.eax, function);
  rt_int31_dpmi();
}

// BX:CX, CX:DX and the like as one value.
inline std::uint32_t pair(std::uint32_t high, std::uint32_t low) {
  return std::uint32_t{low_word(high)} << 16 | low_word(low);
}
