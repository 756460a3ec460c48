/*
 * Holds 256 guest addresses, one per interrupt vector, and runs a guest handler inside a return
 * frame built on the guest's stack. Delivery takes an address and not a vector number, so its
 * caller tests the hook and reads the vector first. Until reset_pm_vectors runs the entries are 0,
 * which counts as unhooked just as a default does.
 */
#include "runtime/machine/interrupts.h"

#include <array>

#include "runtime/machine/function_table.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

std::array<std::uint32_t, 256> g_pm_vectors{};

constexpr std::uint32_t kInterruptFlagsImage = 0x202;

}  // namespace

void reset_pm_vectors() {
  for (unsigned n = 0; n < g_pm_vectors.size(); ++n) g_pm_vectors[n] = kMagicBase + n;
}

void rt_set_pm_vector(unsigned n, std::uint32_t address) {
  n &= 0xFF;
  if (!is_magic_address(address)) rt_log_printf("irq: vector %02x -> %08x\n", n, address);
  g_pm_vectors[n] = address;
}

std::uint32_t rt_get_pm_vector(unsigned n) { return g_pm_vectors[n & 0xFF]; }

bool is_vector_hooked(unsigned n) {
  const std::uint32_t address = rt_get_pm_vector(n);
  return address != 0 && !is_magic_address(address);
}

void rt_deliver_interrupt(std::uint32_t handler) {
  const GuestCpuState saved = g_cpu;
  // The frame is three dwords, upwards from esp: return address, code selector, flags. A handler
  // that pops all 12 bytes ends with esp equal to saved.esp.
  g_cpu.esp -= 12;
  wr32(g_cpu.esp + 8, kInterruptFlagsImage);
  wr32(g_cpu.esp + 4, kFlatCodeSelector);
  wr32(g_cpu.esp, kMagicInterruptReturn);

  const GuestMapEntry* entry = rt_find_host_function(handler);
  if (entry == nullptr) rt_fatal("interrupt handler %08x has no code", handler);
  enter_game_function(entry->function);
  if (g_cpu.esp != saved.esp)
    rt_log_printf("irq: handler %08x left esp off by %d\n", handler,
                  static_cast<int>(g_cpu.esp - saved.esp));
  restore_cpu_state_keeping_x87(saved);
}
