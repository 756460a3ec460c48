/*
 * Ends a routine's register guard by copying its entry registers back, on early returns too.
 */
#include "game/sosdriver/library_registers.h"

#include <cstdint>

#include "runtime/machine/descriptors.h"

LibraryRegisters::~LibraryRegisters() {
  g_cpu.ebx = entry_.ebx;
  g_cpu.esi = entry_.esi;
  g_cpu.edi = entry_.edi;
  g_cpu.ebp = entry_.ebp;
  if (kept_ != KeptByRoutine::with_ecx_and_segments) return;
  g_cpu.ecx = entry_.ecx;
  for (SegmentRegister reg : {SegmentRegister::es, SegmentRegister::fs, SegmentRegister::gs}) {
    const std::uint16_t selector = segment_selector(entry_, reg);
    // Skips the load when the selector is unchanged; a changed one is loaded so its base follows.
    if (segment_selector(g_cpu, reg) != selector) rt_load_segment(reg, selector);
  }
}
