// How the sound-driver library reaches the machine: the DPMI host (int 31h),
// the multiplex interrupt (int 2Fh) and the Virtual DMA Services (int 4Bh),
// raised with the registers as the routine loaded them, and the far pointers
// it follows through a segment register.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"

// DPMI `function` (AX) with the other registers as they stand. True when the
// host answered with the carry clear.
inline bool raise_sos_dpmi(std::uint16_t function) {
  set_low_word(g_cpu.eax, function);
  rt_software_interrupt(0x31, current_caller_address());
  return g_cpu.CF == 0;
}

inline void raise_sos_multiplex() { rt_software_interrupt(0x2F, current_caller_address()); }
inline void raise_sos_virtual_dma() { rt_software_interrupt(0x4B, current_caller_address()); }

// A 32-bit value split over two registers, high half first (BX:CX, CX:DX).
inline void set_sos_register_pair(std::uint32_t& high, std::uint32_t& low, std::uint32_t value) {
  set_low_word(high, static_cast<std::uint16_t>(value >> 16));
  set_low_word(low, static_cast<std::uint16_t>(value));
}
inline std::uint32_t sos_register_pair(std::uint32_t high, std::uint32_t low) {
  return std::uint32_t{low_word(high)} << 16 | low_word(low);
}

// The guest address of selector:offset, the selector loaded into GS as the
// library does before it reaches through a far pointer.
inline std::uint32_t follow_sos_far_pointer(std::uint16_t selector, std::uint32_t offset) {
  rt_load_segment(SegmentRegister::gs, selector);
  return g_cpu.gs_base + offset;
}

// A routine answers a far pointer: the offset in eax (its result), the
// selector in edx.
inline std::uint32_t answer_sos_far_pointer(std::uint16_t selector, std::uint32_t offset) {
  g_cpu.edx = selector;
  return offset;
}

// A far pointer as the library keeps it in memory: a u32 offset, then a u16
// selector (of a selector argument only the low 16 bits count).
struct SosFarPointer {
  std::uint32_t offset;
  std::uint32_t selector;
};

inline SosFarPointer read_sos_far_pointer(std::uint32_t at) { return {rd32(at), rd16(at + 4)}; }
inline void write_sos_far_pointer(std::uint32_t at, SosFarPointer value) {
  wr32(at, value.offset);
  wr16(at + 4, low_word(value.selector));
}
inline bool is_null_sos_far_pointer(SosFarPointer pointer) {
  return pointer.offset == 0 && low_word(pointer.selector) == 0;
}
// The guest address it names, without loading a segment register.
inline std::uint32_t sos_far_linear(SosFarPointer pointer) {
  return rt_selector_base(low_word(pointer.selector)) + pointer.offset;
}
