// The int 33h functions that the game's input layer calls.
#include <algorithm>
#include <cstddef>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr std::uint16_t kDriverInstalled = 0xFFFF;
constexpr std::uint16_t kButtonCount = 2;
constexpr std::uint16_t kSensitivity = 50;
constexpr std::uint16_t kDriverVersion = 0x0626;
constexpr std::uint16_t kDriverType = 0x0400;
// Functions 05h and 06h take a button number of two bits.
constexpr std::size_t kButtonNumbers = 4;

int signed_word(std::uint32_t reg) { return static_cast<std::int16_t>(low_word(reg)); }

void answer_position(MousePoint point) {
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(point.x));
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(point.y));
}

MousePoint current_position() {
  MousePoint point;
  rt_mouse_position(point.x, point.y);
  return point;
}

void reset_driver() {
  const MouseDriverState& mouse = g_mouse_driver;
  set_low_word(g_cpu.eax, kDriverInstalled);
  set_low_word(g_cpu.ebx, kButtonCount);
  rt_mouse_set_position((mouse.min_x + mouse.max_x + 1) / 2, (mouse.min_y + mouse.max_y + 1) / 2);
}

// The host input that the pump hands the driver reaches the game's handler
// at once, as the mouse's interrupt would have before the program's call:
// what the call answers never runs ahead of what the handler has seen (a
// press counted here while the handler's buttons still read none).
void take_host_input() {
  g_host_window.pump_events();
  rt_mouse_deliver_events();
  g_mouse_driver.counts_answered.reset();
}

// A program reads the buttons in a run of calls, each count it wants once,
// then what its handler recorded; it asks a count again only in its next run.
// Host input taken inside a run would reach the handler after the run read
// that count: a press would show as a button held without its count and its
// time, and a double click would be lost. So functions 05h and 06h take host
// input only at a count answered since the calls last took it, the first
// call of the next run; in between they hand the handler only what waits
// in the queue, so that no count runs ahead of it either.
void take_host_input_between_runs(std::size_t count) {
  auto& answered = g_mouse_driver.counts_answered;
  if (answered.test(count)) take_host_input();
  else rt_mouse_deliver_events();
  answered.set(count);
}

void position_and_buttons() {
  take_host_input();
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(rt_mouse_buttons()));
  answer_position(current_position());
}

// Functions 05h (presses) and 06h (releases): how often the button was
// pressed (or released) since the last such call, and where that last
// happened.
void button_count(bool releases) {
  MouseDriverState& mouse = g_mouse_driver;
  std::array<std::uint32_t, kMouseButtonCount>& counts = releases ? mouse.releases : mouse.presses;
  const std::array<MousePoint, kMouseButtonCount>& points =
      releases ? mouse.release_points : mouse.press_points;
  const unsigned button = low_word(g_cpu.ebx) & 3;
  take_host_input_between_runs((releases ? kButtonNumbers : 0) + button);
  set_low_word(g_cpu.eax, static_cast<std::uint16_t>(rt_mouse_buttons()));
  if (button >= counts.size()) {
    set_low_word(g_cpu.ebx, 0);
    answer_position(current_position());
    return;
  }
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(counts[button]));
  counts[button] = 0;
  answer_position(points[button]);
}

void set_range(int& low, int& high) {
  low = signed_word(g_cpu.ecx);
  high = signed_word(g_cpu.edx);
}

std::uint16_t take_mickeys(std::int64_t& mickeys) {
  const auto answer = static_cast<std::int16_t>(std::clamp<std::int64_t>(mickeys, -32768, 32767));
  mickeys = 0;
  return static_cast<std::uint16_t>(answer);
}

void motion_counters() {
  MouseDriverState& mouse = g_mouse_driver;
  take_host_input();
  set_low_word(g_cpu.ecx, take_mickeys(mouse.mickeys_x));
  set_low_word(g_cpu.edx, take_mickeys(mouse.mickeys_y));
  mouse.motion_read_ms = host_clock().milliseconds();
}

void set_event_handler() {
  MouseDriverState& mouse = g_mouse_driver;
  mouse.event_mask = low_word(g_cpu.ecx);
  mouse.handler = mouse.event_mask != 0 ? g_cpu.edx : 0;
  mouse.queue = MouseEventQueue{};
  rt_log_printf("mouse: event handler %04x:%08x mask %04x\n", g_cpu.es, g_cpu.edx,
                mouse.event_mask);
}

void answer_sensitivity() {
  set_low_word(g_cpu.ebx, kSensitivity);
  set_low_word(g_cpu.ecx, kSensitivity);
  set_low_word(g_cpu.edx, kSensitivity);
}

void answer_version() {
  set_low_word(g_cpu.ebx, kDriverVersion);
  set_low_word(g_cpu.ecx, kDriverType);
}

void note_first_use(std::uint16_t function) {
  std::bitset<0x40>& used = g_mouse_driver.functions_used;
  if (function >= used.size() || used.test(function)) return;
  used.set(function);
  rt_log_printf("mouse: fn %02x first use\n", function);
  rt_log_backtrace("mouse");
}

}  // namespace

void rt_int33_mouse() {
  MouseDriverState& mouse = g_mouse_driver;
  const std::uint16_t function = low_word(g_cpu.eax);
  note_first_use(function);
  switch (function) {
    case 0x00:
    case 0x21: return reset_driver();
    case 0x01:  // show and hide the cursor: the game draws its own
    case 0x02: return;
    case 0x03: return position_and_buttons();
    case 0x04: return rt_mouse_set_position(signed_word(g_cpu.ecx), signed_word(g_cpu.edx));
    case 0x05: return button_count(false);
    case 0x06: return button_count(true);
    case 0x07: return set_range(mouse.min_x, mouse.max_x);
    case 0x08: return set_range(mouse.min_y, mouse.max_y);
    case 0x0B: return motion_counters();
    case 0x0C:
    case 0x14: return set_event_handler();
    case 0x0F:  // mickey ratio, speed threshold, sensitivity, display page
    case 0x13:
    case 0x1A:
    case 0x1D: return;
    case 0x1B: return answer_sensitivity();
    case 0x24: return answer_version();
    default: rt_log_printf("mouse: function %04x not provided\n", function); return;
  }
}
