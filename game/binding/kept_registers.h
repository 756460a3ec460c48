// The registers that a routine gives back as it found them. Routines that
// take and answer in registers (driver slots, inner loops) change exactly
// the registers they answer in: they keep a KeptRegisters for their whole
// run, name their answers with `answer`, and when it ends every general
// register but esp, the carry flag, ds and es hold the entry values or the
// answers.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"

// The part of the CPU record that a register routine keeps.
struct RoutineRegisters {
  std::uint32_t eax, ecx, edx, ebx, ebp, esi, edi, CF;
  std::uint16_t ds, es;

  static RoutineRegisters of(const GuestCpuState& cpu) {
    return {cpu.eax, cpu.ecx, cpu.edx, cpu.ebx, cpu.ebp, cpu.esi, cpu.edi, cpu.CF, cpu.ds, cpu.es};
  }
};

class KeptRegisters {
 public:
  KeptRegisters() : entry_(RoutineRegisters::of(g_cpu)), kept_(entry_) {}
  ~KeptRegisters() {
    g_cpu.eax = kept_.eax;
    g_cpu.ecx = kept_.ecx;
    g_cpu.edx = kept_.edx;
    g_cpu.ebx = kept_.ebx;
    g_cpu.ebp = kept_.ebp;
    g_cpu.esi = kept_.esi;
    g_cpu.edi = kept_.edi;
    g_cpu.CF = kept_.CF;
    if (g_cpu.ds != kept_.ds) rt_load_segment(SegmentRegister::ds, kept_.ds);
    if (g_cpu.es != kept_.es) rt_load_segment(SegmentRegister::es, kept_.es);
  }
  KeptRegisters(const KeptRegisters&) = delete;
  KeptRegisters& operator=(const KeptRegisters&) = delete;

  // The registers as the routine was entered.
  const RoutineRegisters& entry() const { return entry_; }

  // `reg` (a general register or CF) comes back holding `value`.
  void answer(std::uint32_t RoutineRegisters::*reg, std::uint32_t value) { kept_.*reg = value; }

 private:
  const RoutineRegisters entry_;
  RoutineRegisters kept_;
};
