/*
 * Carries six register values from the caller's struct into g_cpu, raises the interrupt and copies
 * the results back into the same struct. The three entry points differ only in the interrupt
 * number they hand to raise.
 */
#include "game/crt/services.h"

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr unsigned kDosInterrupt = 0x21;
constexpr unsigned kDpmiInterrupt = 0x31;
constexpr unsigned kKeyboardInterrupt = 0x16;

bool raise(unsigned number, ServiceRegisters& registers) {
  const std::uint32_t kept_ebx = g_cpu.ebx;
  const std::uint32_t kept_esi = g_cpu.esi;
  const std::uint32_t kept_edi = g_cpu.edi;
  g_cpu.eax = registers.eax;
  g_cpu.ebx = registers.ebx;
  g_cpu.ecx = registers.ecx;
  g_cpu.edx = registers.edx;
  g_cpu.esi = registers.esi;
  g_cpu.edi = registers.edi;
  // Cleared first, so a service that leaves CF alone counts as a success.
  g_cpu.CF = 0;
  rt_software_interrupt(number, current_caller_address());
  registers = {g_cpu.eax, g_cpu.ebx, g_cpu.ecx, g_cpu.edx, g_cpu.esi, g_cpu.edi};
  // Put back only after the answer is copied out; eax, ecx and edx keep what the service left.
  g_cpu.ebx = kept_ebx;
  g_cpu.esi = kept_esi;
  g_cpu.edi = kept_edi;
  return g_cpu.CF == 0;
}

}  // namespace

bool crt_dos_service(ServiceRegisters& registers) { return raise(kDosInterrupt, registers); }
bool crt_dpmi_service(ServiceRegisters& registers) { return raise(kDpmiInterrupt, registers); }
bool crt_keyboard_service(ServiceRegisters& registers) {
  return raise(kKeyboardInterrupt, registers);
}
