/*
 * Hands queued scan codes one by one to the guest's interrupt 9 handler, each made current before
 * the handler runs so that a read of port 60h there gets it.
 */
#include "runtime/machine/keyboard_interrupts.h"

#include "runtime/machine/dropping_ring.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/module_path.h"

namespace {

using KeyboardIrqRing = DroppingRing<std::uint8_t, 64>;

KeyboardIrqRing g_ring;
std::uint8_t g_current_scan_code = 0;

}  // namespace

void push_keyboard_scan_code(std::uint8_t code) { g_ring.push(code); }

void deliver_keyboard_interrupts(const void* caller) {
  while (!g_ring.empty()) {
    g_current_scan_code = g_ring.front();
    if (env_is_set("MX_KBDLOG")) {
      rt_log_printf("kbd irq %02x host %p base %p\n", g_current_scan_code, caller,
                    executable_base());
      rt_log_backtrace("kbd");
    }
    // Popped before the handler runs, so a poll from within the handler goes on with the next code
    // and does not deliver this one twice.
    g_ring.pop();
    if (is_vector_hooked(kKeyboardVector)) rt_deliver_interrupt(rt_get_pm_vector(kKeyboardVector));
  }
}

std::uint8_t current_scan_code() { return g_current_scan_code; }

void reset_keyboard_interrupts() {
  g_ring = KeyboardIrqRing{};
  g_current_scan_code = 0;
}
