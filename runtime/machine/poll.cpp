#include "runtime/machine/poll.h"

#include <SDL.h>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll_diagnostics.h"
#include "runtime/machine/timer.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr std::uint32_t kPollIntervalMs = 1;

bool g_polling = false;
PollDiagnostics g_diagnostics;
bool g_poll_timer_allowed = true;
SDL_TimerID g_poll_timer = 0;

}  // namespace

void run_poll(const PollHostServices& services, const void* caller) {
  g_poll_flag.store(0, std::memory_order_relaxed);
  if (g_polling) return;
  g_polling = true;
  const HostClock& clock = host_clock();
  run_timer_periods(clock.counter());
  g_diagnostics.run(clock.milliseconds(), caller);
  services.pump_events();
  services.deliver_mouse_events();
  deliver_keyboard_interrupts(caller);
  services.present_frame(false);
  g_polling = false;
}

void rt_poll_timer_and_input() {
  const PollHostServices services{g_host_window.pump_events, &rt_mouse_deliver_events,
                                  g_host_window.present_frame};
  run_poll(services, __builtin_return_address(0));
}

void reset_poll_guard() { g_polling = false; }

void start_poll_timer() {
  if (g_poll_timer != 0 || !g_poll_timer_allowed) return;
  g_poll_timer = SDL_AddTimer(kPollIntervalMs, &rt_request_poll, nullptr);
  if (g_poll_timer == 0) rt_fatal("SDL timer: %s", SDL_GetError());
}

void allow_poll_timer(bool allowed) {
  g_poll_timer_allowed = allowed;
  if (allowed || g_poll_timer == 0) return;
  SDL_RemoveTimer(g_poll_timer);
  g_poll_timer = 0;
}

void request_poll() { g_poll_flag.store(1, std::memory_order_relaxed); }

std::uint32_t rt_request_poll(std::uint32_t interval, void* /*param*/) {
  request_poll();
  return interval;
}
