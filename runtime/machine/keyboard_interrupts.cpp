#include "runtime/machine/keyboard_interrupts.h"

#include <array>

#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/module_path.h"

namespace {

// One slot always stays free, so that equal indexes mean empty.
struct KeyboardIrqRing {
  std::array<std::uint8_t, 64> codes{};
  std::size_t write = 0;
  std::size_t read = 0;
};

KeyboardIrqRing g_ring;
std::uint8_t g_current_scan_code = 0;

std::size_t next_slot(std::size_t slot) { return (slot + 1) % g_ring.codes.size(); }

}  // namespace

void push_keyboard_scan_code(std::uint8_t code) {
  const std::size_t after = next_slot(g_ring.write);
  if (after == g_ring.read) return;
  g_ring.codes[g_ring.write] = code;
  g_ring.write = after;
}

void deliver_keyboard_interrupts(const void* caller) {
  while (g_ring.read != g_ring.write) {
    g_current_scan_code = g_ring.codes[g_ring.read];
    if (env_is_set("MX_KBDLOG")) {
      rt_log_printf("kbd irq %02x host %p base %p\n", g_current_scan_code, caller,
                    executable_base());
      rt_log_backtrace("kbd");
    }
    g_ring.read = next_slot(g_ring.read);
    if (is_vector_hooked(kKeyboardVector)) rt_deliver_interrupt(rt_get_pm_vector(kKeyboardVector));
  }
}

std::uint8_t current_scan_code() { return g_current_scan_code; }

void reset_keyboard_interrupts() {
  g_ring = KeyboardIrqRing{};
  g_current_scan_code = 0;
}
