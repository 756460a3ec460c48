/*
 * A vector reaches a recording handler in two steps: a binding puts the host function into a
 * game-function slot, then the vector is pointed at that slot's guest entry.
 */
#include "tests/machine/interrupt_test.h"

#include <cstdio>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/io_ports.h"

std::vector<std::string> g_events;

namespace {

// The handlers are bound at compile time and take no arguments, so their labels travel through
// these globals.
std::string g_first_label;
std::string g_second_label;

void record_label() { g_events.push_back(g_first_label); }

void record_label_and_scan_code() {
  char text[8];
  // A scan code prints as a space and two hex digits, such as " 1c", well within the buffer.
  std::snprintf(text, sizeof text, " %02x", rt_port_in_byte(0x60, kSecondHandler));
  g_events.push_back(g_second_label + text);
}

}  // namespace

void InterruptTest::SetUp() {
  GuestMachineTest::SetUp();
  set_host_clock(&clock_);
  g_events.clear();
}

void InterruptTest::TearDown() {
  // The clock is a member of the fixture and must be withdrawn before the fixture is destroyed.
  set_host_clock(nullptr);
  GuestMachineTest::TearDown();  // puts the lent slots back too
}

void hook_handler(unsigned n, HostFunction handler) {
  const GameBinding binding{GameFn::list_push, handler};
  install_game_bindings({&binding, 1});
  rt_set_pm_vector(n, kFirstHandler);
}

void hook_recording_handler(unsigned n, const char* label) {
  g_first_label = label;
  hook_handler(n, &game_function<&record_label, ReturnFrame::interrupt>);
}

void hook_scan_code_handler(unsigned n, const char* label) {
  g_second_label = label;
  const GameBinding binding{GameFn::list_append,
                            &game_function<&record_label_and_scan_code, ReturnFrame::interrupt>};
  install_game_bindings({&binding, 1});
  rt_set_pm_vector(n, kSecondHandler);
}
