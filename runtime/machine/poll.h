// The poll: the one place where timer interrupts, host input, keyboard
// interrupts, the diagnostics and the frame are served; the waiting poll of
// loops that wait for the clock or for input, which sleeps while nothing
// comes; and the host timer that asks for a poll when a timer period falls
// due.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The host's services that the poll calls between its own steps, and those
// that a waiting poll sleeps by.
struct PollHostServices {
  void (*pump_events)();
  void (*deliver_mouse_events)();
  void (*present_frame)(bool force);
  // The host millisecond by which a changed frame is due to be shown; none
  // while the window shows the frame as it stands.
  std::optional<std::uint64_t> (*present_due_ms)();
  // Sleeps until a host event comes or `timeout_ms` milliseconds pass.
  void (*wait_for_events)(std::uint32_t timeout_ms);
};

// One poll with these services. `caller` is the native address that called
// the poll, named in the diagnostics' logs. A poll started while one runs (a
// handler that polls) returns at once. A poll ends the guest program when
// the window was closed or a termination signal came
// (rt_end_program_if_requested).
void run_poll(const PollHostServices& services, const void* caller);

// The poll of a loop that waits. When nothing new came since the last
// waiting poll (no timer period, no host input), a whole pass of the loop
// saw the machine as it stands, and the next pass would see it the same: the
// poll then sleeps until the next timer period, host event, scripted input
// or due present, whichever comes first, and polls again. A handler that
// polls never sleeps.
void run_waiting_poll(const PollHostServices& services, const void* caller);

// Host input reached the machine (events drained, scripted input played): a
// waiting loop has something new to look at.
void note_host_input();

// Clears the re-entry guard and forgets what the waiting polls saw (machine
// reset).
void reset_poll_guard();

// Starts the host timer that asks for polls; later calls do nothing.
void start_poll_timer();
// Whether start_poll_timer may start the host timer. Test fixtures that run
// guest code forbid it, so that polls come only where the test runs them;
// forbidding also stops a running timer.
void allow_poll_timer(bool allowed);

// Asks for a poll: waiting loops run one at their next back edge.
void request_poll();

// The host timer's callback, on the timer's thread: asks for a poll and
// answers the milliseconds until the next timer period or the present that
// falls due first (1 until the periods have started), so that the thread
// wakes once a period and once more for each present.
std::uint32_t rt_request_poll(std::uint32_t interval, void* param);

// The host millisecond at which the window takes its next present: the host
// timer asks for a poll then too, so that a loop that polls when asked (a
// fade, the loading banner) presents on time, not at the next period after
// it. The presenter sets it after each present that drew; a time that has
// passed asks for nothing.
void wake_for_present_at(std::uint64_t host_ms);

// Calls `observer` at every waiting poll, before it polls; null stops it.
void watch_waiting_polls(std::function<void()> observer);

// Polls run so far, and of them those of waiting loops: the passes that the
// pace report counts.
struct PollCounts {
  std::uint64_t polls = 0;
  std::uint64_t waiting_polls = 0;
};
PollCounts poll_counts();
