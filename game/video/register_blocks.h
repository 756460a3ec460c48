// The register blocks of the video library's interrupt calls, as they lie in
// guest memory, and the DPMI real-mode call structure.
//
// Regs32 (28 bytes): eax +0, ebx +4, ecx +8, edx +12, esi +16, edi +20,
// cflag +24, all u32. Regs16 (14 bytes): ax +0, bx +2, cx +4, dx +6, si +8,
// di +10, cflag +12, all u16 (al +0, ah +1, bl +2, bh +3). SegRegs (12
// bytes): es +0, cs +2, ss +4, ds +6, fs +8, gs +10.
#pragma once

#include <cstdint>

#include "game/crt/interrupt_calls.h"
#include "runtime/machine/guest_memory.h"

struct Regs32 {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, cflag = 0;

  static constexpr std::uint32_t kBytes = kRegisterBlockBytes;

  static Regs32 read(std::uint32_t at) {
    return {rd32(at), rd32(at + 4), rd32(at + 8), rd32(at + 12), rd32(at + 16), rd32(at + 20),
            rd32(at + 24)};
  }
  void write(std::uint32_t at) const {
    wr32(at, eax);
    wr32(at + 4, ebx);
    wr32(at + 8, ecx);
    wr32(at + 12, edx);
    wr32(at + 16, esi);
    wr32(at + 20, edi);
    wr32(at + 24, cflag);
  }
};

struct Regs16 {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, cflag = 0;

  static constexpr std::uint32_t kBytes = 14;

  static Regs16 read(std::uint32_t at) {
    return {rd16(at),     rd16(at + 2),  rd16(at + 4), rd16(at + 6),
            rd16(at + 8), rd16(at + 10), rd16(at + 12)};
  }
  void write(std::uint32_t at) const {
    wr16(at, ax);
    wr16(at + 2, bx);
    wr16(at + 4, cx);
    wr16(at + 6, dx);
    wr16(at + 8, si);
    wr16(at + 10, di);
    wr16(at + 12, cflag);
  }
};

// Offsets of the fields of a SegRegs block.
struct SegRegsField {
  static constexpr std::uint32_t es = 0, cs = 2, ss = 4, ds = 6, fs = 8, gs = 10;
};
inline constexpr std::uint32_t kSegRegsBytes = kSegmentBlockBytes;

// The DPMI real-mode call structure: EDI, ESI, EBP, reserved, EBX, EDX, ECX,
// EAX as dwords; FLAGS, ES, DS, FS, GS, IP, CS, SP, SS as words.
struct RealModeCallField {
  static constexpr std::uint32_t edi = 0x00, esi = 0x04, ebp = 0x08, ebx = 0x10, edx = 0x14,
                                 ecx = 0x18, eax = 0x1C, flags = 0x20, es = 0x22, ds = 0x24,
                                 fs = 0x26, gs = 0x28, ip = 0x2A, cs = 0x2C, sp = 0x2E,
                                 ss = 0x30;
};
inline constexpr std::uint32_t kRealModeCallBytes = 50;

// The interrupts that the library raises, and the VESA BIOS's answer of a
// function done.
inline constexpr std::uint32_t kVideoLibraryBios = 0x10;
inline constexpr std::uint32_t kDosCallInterrupt = 0x21;
inline constexpr std::uint32_t kDpmiCallInterrupt = 0x31;
inline constexpr std::uint16_t kVesaFunctionDone = 0x004F;
