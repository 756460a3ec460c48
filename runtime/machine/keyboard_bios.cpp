#include "runtime/machine/keyboard_bios.h"


#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dropping_ring.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/interrupts.h"

namespace {

// BIOS key codes waiting for int 16h and the DOS console functions.
using KeyQueue = DroppingRing<std::uint16_t, 64>;

KeyQueue g_keys;

// While nothing is queued the game's timer and the picture stay alive, and
// the host sleeps between the periods and events.
void wait_for_key() {
  while (g_keys.empty()) rt_poll_while_waiting();
}

void key_status() {
  g_host_window.pump_events();
  g_cpu.ZF = g_keys.empty() ? 1 : 0;
  if (!g_keys.empty()) set_low_word(g_cpu.eax, g_keys.front());
}

}  // namespace

void rt_push_key(std::uint16_t key) { g_keys.push(key); }

int rt_key_available() {
  g_host_window.pump_events();
  return g_keys.empty() ? 0 : 1;
}

int rt_read_key(std::uint16_t& key, bool wait) {
  g_host_window.pump_events();
  if (wait) wait_for_key();
  if (g_keys.empty()) return 0;
  key = g_keys.front();
  g_keys.pop();
  return 1;
}

void reset_key_queue() { g_keys = KeyQueue{}; }

void rt_int16_keyboard() {
  switch (high_byte(g_cpu.eax)) {
    case 0x00:
    case 0x10: {
      std::uint16_t key = 0;
      rt_read_key(key, true);
      set_low_word(g_cpu.eax, key);
      return;
    }
    case 0x01:
    case 0x11:
      return key_status();
    case 0x02:
    case 0x12:
      set_low_byte(g_cpu.eax, 0);  // no shift key down
      return;
    default:
      return;
  }
}
