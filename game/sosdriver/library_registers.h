// The registers that a routine of the sound-driver library pushes on entry
// and pops before it returns. Every routine keeps ebx, esi, edi and ebp; the
// routines that wrap a machine service also keep ecx and the segment
// registers ES, FS and GS, which they may load for the service. eax, edx and
// the flags come back as the routine, or the service it raised, left them.
#pragma once

#include "runtime/machine/cpu_state.h"

enum class KeptByRoutine {
  callee_saved,           // ebx, esi, edi, ebp
  with_ecx_and_segments,  // and ecx, ES, FS, GS
};

class LibraryRegisters {
 public:
  explicit LibraryRegisters(KeptByRoutine kept) : kept_(kept), entry_(g_cpu) {}
  ~LibraryRegisters();
  LibraryRegisters(const LibraryRegisters&) = delete;
  LibraryRegisters& operator=(const LibraryRegisters&) = delete;

 private:
  KeptByRoutine kept_;
  GuestCpuState entry_;
};
