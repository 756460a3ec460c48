/*
 * Answers a software interrupt raised by the running program. Except for a fixed set of numbers, a
 * handler the program has hooked takes the interrupt first; otherwise the built-in service for the
 * number runs on the shared g_cpu registers, and a number without a service is logged once.
 */
#include "runtime/machine/software_interrupt.h"

#include <bitset>

#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_services.h"
#include "runtime/machine/dpmi.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/multiplex.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/video_bios.h"

namespace {

constexpr unsigned kVideoBios = 0x10;
constexpr unsigned kKeyboardBios = 0x16;
constexpr unsigned kTimeOfDay = 0x1A;
constexpr unsigned kDos = 0x21;
constexpr unsigned kMultiplex = 0x2F;
constexpr unsigned kDpmi = 0x31;
constexpr unsigned kMouse = 0x33;
constexpr unsigned kVirtualDma = 0x4B;

std::bitset<256> g_reported_missing;

// These the runtime answers even when the game has put a handler there.
bool always_served_by_runtime(unsigned n) {
  switch (n) {
    case kVideoBios:
    case kKeyboardBios:
    case kDos:
    case kMultiplex:
    case kDpmi:
    case kMouse:
      return true;
    default:
      return false;
  }
}

// Function 0 reads the BIOS tick count; no midnight is ever reported.
void time_of_day() {
  // Any other function returns with the registers untouched, yet still counts as served and so is
  // not logged.
  if (high_byte(g_cpu.eax) != 0) return;
  const std::uint32_t ticks = rd32(kBiosTickCount);
  set_low_byte(g_cpu.eax, 0);
  // The count is split across two registers: 0x00012345 gives CX=0001h and DX=2345h.
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(ticks >> 16));
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(ticks));
}

// True means that the number has a service, not that the call succeeded: 4Bh returns true with
// carry set.
bool run_runtime_service(unsigned n) {
  switch (n) {
    case kVideoBios: rt_int10_video_bios(); return true;
    case kKeyboardBios: rt_int16_keyboard(); return true;
    case kTimeOfDay: time_of_day(); return true;
    case kDos: rt_int21_dos(); return true;
    case kMultiplex: rt_int2f_multiplex(); return true;
    case kDpmi: rt_int31_dpmi(); return true;
    case kMouse: rt_int33_mouse(); return true;
    case kVirtualDma: g_cpu.CF = 1; return true;  // no virtual DMA services
    default: return false;
  }
}

}  // namespace

void rt_software_interrupt(unsigned n, std::uint32_t site) {
  // Keeps the number within the 256 bits of g_reported_missing.
  n &= 0xFF;
  start_poll_timer();
  // Tested before the services, so that a hooked 1Ah reaches the program's handler instead of
  // time_of_day.
  if (!always_served_by_runtime(n) && is_vector_hooked(n)) {
    rt_deliver_interrupt(rt_get_pm_vector(n));
    return;
  }
  if (run_runtime_service(n)) return;
  if (!g_reported_missing[n]) {
    g_reported_missing.set(n);
    rt_log_printf("int %02x (ax=%04x) at %08x not provided\n", n, g_cpu.eax & 0xFFFF, site);
  }
  if (n == kTimerVector) rt_bios_timer_tick();
}
