/*
 * Serves the machine's timed and host-driven work in one fixed order, then checks whether the
 * guest program has to end. The host timer's callback does none of that work: it raises
 * g_poll_flag, and the next poll lowers it. A waiting poll wraps the plain one and compares g_news
 * with its value at the previous wait to decide whether it may sleep. The flag and
 * g_present_wake_ms are atomic because the timer's thread uses them; the guard, the counters and
 * the news are plain variables that its callback leaves alone.
 */
#include "runtime/machine/poll.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll_diagnostics.h"
#include "runtime/machine/program.h"
#include "runtime/machine/scripted_input.h"
#include "runtime/machine/timer.h"
#include "runtime/platform/host_clock.h"

namespace {

// The host timer's first interval, before the first poll starts the periods.
constexpr std::uint32_t kFirstIntervalMs = 1;

bool g_polling = false;
PollDiagnostics g_diagnostics;
bool g_poll_timer_allowed = true;
SDL_TimerID g_poll_timer = 0;

// What came to the machine: each timer period delivered and each arrival of
// host input adds one. A waiting poll that finds the count where the last
// one left it has nothing new.
std::uint64_t g_news = 0;
// Empty after a reset, and an empty optional equals no count, so the first waiting poll does not
// sleep.
std::optional<std::uint64_t> g_news_at_last_wait;
PollCounts g_counts;
std::function<void()> g_waiting_poll_observer;
// The host millisecond of the next present, read by the host timer's thread.
std::atomic<std::uint64_t> g_present_wake_ms{0};

std::uint64_t ceil_milliseconds(std::uint64_t counter_ticks, std::uint64_t frequency) {
  // Rounds up so that a sleep does not end just short of the period: 1 tick at 1,000,000 Hz gives
  // 1000999 / 1000000 = 1 ms, where plain division gives 0.
  return (counter_ticks * 1000 + frequency - 1) / frequency;
}

// Milliseconds a waiting poll may sleep from host millisecond `now_ms`: to
// the next timer period, the next scripted input step or the due present.
std::uint32_t sleep_milliseconds(const PollHostServices& services, std::uint64_t now_ms) {
  const HostClock& clock = host_clock();
  std::uint64_t due_ms =
      now_ms + ceil_milliseconds(counter_ticks_to_next_period(clock.counter()),
                                 clock.counter_frequency());
  if (const std::optional<std::uint64_t> input = next_scripted_input_ms())
    due_ms = std::min(due_ms, *input);
  if (const std::optional<std::uint64_t> present = services.present_due_ms())
    due_ms = std::min(due_ms, *present);
  // All due times are absolute. At 100 with a period in 7 ms and a present at 103 the answer is 3;
  // a time already past gives 0, as the unsigned difference would wrap.
  return due_ms > now_ms ? static_cast<std::uint32_t>(due_ms - now_ms) : 0;
}

PollHostServices host_poll_services() {
  return {g_host_window.pump_events, &rt_mouse_deliver_events, g_host_window.present_frame,
          g_host_window.present_due_ms, g_host_window.wait_for_events};
}

}  // namespace

void run_poll(const PollHostServices& services, const void* caller) {
  // Lowered before the work, so that a request raised while this poll runs survives it and brings
  // another poll.
  g_poll_flag.store(0, std::memory_order_relaxed);
  if (g_polling) return;
  g_polling = true;
  ++g_counts.polls;
  const HostClock& clock = host_clock();
  if (run_timer_periods(clock.counter()) != 0) ++g_news;
  g_diagnostics.run(clock.milliseconds(), caller);
  services.pump_events();
  services.deliver_mouse_events();
  deliver_keyboard_interrupts(caller);
  services.present_frame(false);
  // The guard drops before the end check, which may throw: a guard left set would make later polls
  // return at once.
  g_polling = false;
  rt_end_program_if_requested();
}

void run_waiting_poll(const PollHostServices& services, const void* caller) {
  // A nested call leaves before the count, the observer and the sleep; run_poll then returns at
  // its own guard.
  if (g_polling) return run_poll(services, caller);
  ++g_counts.waiting_polls;
  if (g_waiting_poll_observer) g_waiting_poll_observer();
  run_poll(services, caller);
  // With 5 stored, a count still at 5 means the loop has seen everything and may sleep; at 6 it
  // returns at once so that the loop can look.
  if (g_news_at_last_wait == g_news) {
    if (const std::uint32_t ms = sleep_milliseconds(services, host_clock().milliseconds()); ms > 0)
      services.wait_for_events(ms);
    // Serves whatever ended the sleep, or what was already due when the sleep would have been 0
    // ms.
    run_poll(services, caller);
  }
  // Taken after the second poll, since the loop's coming pass sees that poll's news too.
  g_news_at_last_wait = g_news;
}

void note_host_input() { ++g_news; }

void rt_poll_timer_and_input() { run_poll(host_poll_services(), __builtin_return_address(0)); }

void rt_poll_while_waiting() {
  run_waiting_poll(host_poll_services(), __builtin_return_address(0));
}

void reset_poll_guard() {
  g_polling = false;
  g_news_at_last_wait.reset();
  g_present_wake_ms.store(0, std::memory_order_relaxed);
}

void start_poll_timer() {
  if (g_poll_timer != 0 || !g_poll_timer_allowed) return;
  g_poll_timer = SDL_AddTimer(kFirstIntervalMs, &rt_request_poll, nullptr);
  if (g_poll_timer == 0) rt_fatal("SDL timer: %s", SDL_GetError());
}

void allow_poll_timer(bool allowed) {
  g_poll_timer_allowed = allowed;
  if (allowed || g_poll_timer == 0) return;
  SDL_RemoveTimer(g_poll_timer);
  // Zero marks the timer as stopped, so start_poll_timer can start it again once allowed.
  g_poll_timer = 0;
}

void request_poll() { g_poll_flag.store(1, std::memory_order_relaxed); }

std::uint32_t rt_request_poll(std::uint32_t /*interval*/, void* /*param*/) {
  request_poll();
  const HostClock& clock = host_clock();
  const std::optional<std::uint64_t> ticks = counter_ticks_to_next_boundary(clock.counter());
  if (!ticks) return kFirstIntervalMs;
  std::uint64_t ms = ceil_milliseconds(*ticks, clock.counter_frequency());
  const std::uint64_t now_ms = clock.milliseconds();
  const std::uint64_t present_ms = g_present_wake_ms.load(std::memory_order_relaxed);
  // At 500 with the boundary 14 ms away and a present at 506, the next call comes in 6 ms. A wake
  // time of now or earlier is passed over.
  if (present_ms > now_ms) ms = std::min(ms, present_ms - now_ms);
  // SDL cancels a timer whose callback returns 0, so a boundary due right now still answers 1.
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, ms));
}

void wake_for_present_at(std::uint64_t host_ms) {
  g_present_wake_ms.store(host_ms, std::memory_order_relaxed);
}

void watch_waiting_polls(std::function<void()> observer) {
  g_waiting_poll_observer = std::move(observer);
}

PollCounts poll_counts() { return g_counts; }
