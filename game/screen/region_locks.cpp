/*
 * Issues two DPMI calls through the shared register record g_cpu: one finds a segment's base, the
 * next locks or unlocks the region there. The four entry points differ only in the segment
 * register and function number they pass down.
 */
#include "game/screen/region_locks.h"

#include "game/screen/pc_interrupts.h"

namespace {

constexpr std::uint16_t kDpmiGetSegmentBase = 0x0006;
constexpr std::uint16_t kDpmiLockRegion = 0x0600;
constexpr std::uint16_t kDpmiUnlockRegion = 0x0601;
constexpr std::uint32_t kLockFailed = 0xFFFFFFFF;

// DPMI 0006h for the segment's base, then `function` with BX:CX = the linear
// address and SI:DI = the length.
std::uint32_t change_region(SegmentRegister segment, std::uint16_t function,
                            std::uint32_t offset, std::uint32_t length) {
  const std::uint32_t kept_ebx = g_cpu.ebx;
  const std::uint32_t kept_esi = g_cpu.esi;
  const std::uint32_t kept_edi = g_cpu.edi;
  bool succeeded = false;

  set_low_word(g_cpu.eax, kDpmiGetSegmentBase);
  set_low_word(g_cpu.ebx, segment_selector(g_cpu, segment));
  raise_dpmi_interrupt();
  // A set carry flag means no base came back, so the region call is skipped and the result stays a
  // failure.
  if (g_cpu.CF == 0) {
    // The base arrives in CX:DX and must be combined before CX is reused below. Base 0x00123000
    // plus offset 0x4500 gives 0x00127500, passed as BX = 0x0012, CX = 0x7500.
    const std::uint32_t linear =
        (std::uint32_t{low_word(g_cpu.ecx)} << 16 | low_word(g_cpu.edx)) + offset;
    set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(linear >> 16));
    set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(linear));
    set_low_word(g_cpu.esi, static_cast<std::uint16_t>(length >> 16));
    set_low_word(g_cpu.edi, static_cast<std::uint16_t>(length));
    set_low_word(g_cpu.eax, function);
    raise_dpmi_interrupt();
    succeeded = g_cpu.CF == 0;
  }

  g_cpu.ebx = kept_ebx;
  g_cpu.esi = kept_esi;
  g_cpu.edi = kept_edi;
  return succeeded ? 0 : kLockFailed;
}

}  // namespace

std::uint32_t lock_code_region(std::uint32_t offset, std::uint32_t length) {
  return change_region(SegmentRegister::cs, kDpmiLockRegion, offset, length);
}

std::uint32_t unlock_code_region(std::uint32_t offset, std::uint32_t length) {
  return change_region(SegmentRegister::cs, kDpmiUnlockRegion, offset, length);
}

// The base is looked up from the selector ds holds at the call.
std::uint32_t lock_data_region(std::uint32_t offset, std::uint32_t length) {
  return change_region(SegmentRegister::ds, kDpmiLockRegion, offset, length);
}

std::uint32_t unlock_data_region(std::uint32_t offset, std::uint32_t length) {
  return change_region(SegmentRegister::ds, kDpmiUnlockRegion, offset, length);
}
