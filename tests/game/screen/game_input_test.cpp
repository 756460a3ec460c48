/*
 * Runs the game's input code against a timer and a keyboard that the test controls. Polls raise
 * the timer interrupt, whose handler here advances the tick count and asks for the next poll, so
 * that code waiting on either sees progress.
 */
#include "tests/game/screen/game_input_test.h"

#include "game/binding/game_function.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/screen/input_fixtures.h"

namespace {

// The stand-in takes the game's timer handler's place in the registry.
constexpr GameFn kHostTimerSlot = GameFn::timer_irq_handler;
// A test whose wait never ends stops after this many interrupts.
constexpr unsigned kGiveUp = 10000;
constexpr std::uint8_t kKeyboardAcknowledged = 0x10;

bool g_acknowledges = false;
unsigned g_interrupts = 0;

void host_timer() {
  // Throwing leaves the guest program, so an endless wait ends instead of hanging the run.
  if (++g_interrupts > kGiveUp) throw GuestProgramExit{99};
  wr32(kBiosTickCount, rd32(kBiosTickCount) + 1);
  if (g_acknowledges) wr8(kBiosKeyboardStatus, rd8(kBiosKeyboardStatus) | kKeyboardAcknowledged);
  request_poll();
}

}  // namespace

void GameInputTest::SetUp() {
  ScreenTest::SetUp();
  g_acknowledges = false;
  g_interrupts = 0;
  // The clock must be in place before the first poll, which takes its starting time from it.
  set_host_clock(&clock_);
  poke_keyboard_image();
  poke_mouse_image();
  host_timer_.install(kHostTimerSlot, &game_function<&host_timer, ReturnFrame::interrupt>);
  rt_set_pm_vector(kTimerVector, guest_address_of(kHostTimerSlot));
  rt_poll_timer_and_input();  // the first poll only sets the time of the first period
  request_poll();
}

void GameInputTest::keyboard_acknowledges(bool acknowledges) { g_acknowledges = acknowledges; }

unsigned GameInputTest::timer_interrupts() { return g_interrupts; }

void GameInputTest::deliver(std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    // A code is delivered before the next one is pushed, which gives one interrupt per byte.
    push_keyboard_scan_code(byte);
    deliver_keyboard_interrupts(nullptr);
  }
}

std::vector<std::uint16_t> GameInputTest::take_key_words() {
  std::vector<std::uint16_t> words;
  // Argument 1 asks whether a key is waiting and leaves it there; argument 0 takes it out, so the
  // loop ends on an empty ring.
  while (game_call<GameFn::read_key>(1) != 0)
    words.push_back(static_cast<std::uint16_t>(game_call<GameFn::read_key>(0)));
  return words;
}
