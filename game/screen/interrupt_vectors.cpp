/*
 * Reads and replaces protected-mode interrupt vectors through DOS and DPMI calls, with arguments
 * and answers in the g_cpu registers. Hooking answers the old handler in the registers that
 * restoring takes, so a caller can hand them back with the vector number in al.
 */
#include "game/screen/interrupt_vectors.h"

#include <cstdint>
#include <utility>

#include "game/screen/pc_interrupts.h"

namespace {

constexpr std::uint16_t kDpmiGetRealModeVector = 0x0200;
constexpr std::uint16_t kDpmiDisableVirtualInterrupts = 0x0900;

// int 21h AH=25h: al = vector, ds:edx = handler, with ds loaded from cx for
// the call.
void set_vector_from_cx_edx() {
  const std::uint16_t kept_ds = g_cpu.ds;
  rt_load_segment(SegmentRegister::ds, low_word(g_cpu.ecx));
  set_high_byte(g_cpu.eax, kDosSetVector);
  raise_dos_interrupt();
  pop_segment(SegmentRegister::ds, kept_ds);
}

}  // namespace

void hook_interrupt_vector() {
  const std::uint32_t caller_eax = g_cpu.eax;
  const std::uint32_t caller_ebx = g_cpu.ebx;
  const std::uint32_t caller_ecx = g_cpu.ecx;
  const std::uint16_t kept_es = g_cpu.es;
  const std::uint8_t vector = low_byte(caller_eax);

  set_high_byte(g_cpu.eax, kDosGetVector);
  raise_dos_interrupt();
  const std::uint16_t replaced_selector = g_cpu.es;
  const std::uint32_t replaced_offset = g_cpu.ebx;

  set_low_byte(g_cpu.ebx, vector);
  set_low_word(g_cpu.eax, kDpmiGetRealModeVector);
  raise_dpmi_interrupt();
  // For example, cx = F000h and dx = 1234h give F0001234h.
  const std::uint32_t real_mode_vector =
      std::uint32_t{low_word(g_cpu.ecx)} << 16 | low_word(g_cpu.edx);

  // Both queries answered in registers that the caller had filled, so al and cx are put back and
  // the new offset goes to edx, where the set call takes it.
  g_cpu.eax = caller_eax;
  g_cpu.ebx = caller_ebx;
  g_cpu.ecx = caller_ecx;
  g_cpu.edx = caller_ebx;
  set_vector_from_cx_edx();

  set_low_word(g_cpu.ecx, replaced_selector);
  g_cpu.ebx = replaced_offset;
  g_cpu.edx = real_mode_vector;
  pop_segment(SegmentRegister::es, kept_es);
}

void restore_interrupt_vector() {
  // The set call wants the offset in edx; the swap also keeps the caller's edx, in ebx.
  std::swap(g_cpu.ebx, g_cpu.edx);
  set_vector_from_cx_edx();
}

void disable_virtual_interrupts() {
  set_low_word(g_cpu.eax, kDpmiDisableVirtualInterrupts);
  raise_dpmi_interrupt();
}

void issue_dpmi_call() { raise_dpmi_interrupt(); }
