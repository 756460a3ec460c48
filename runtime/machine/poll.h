// The poll: the one place where timer interrupts, host input, keyboard
// interrupts, the diagnostics and the frame are served, and the 1 ms host
// timer that asks for it through the poll flag.
#pragma once

#include <cstdint>

// The host's services that the poll calls between its own steps.
struct PollHostServices {
  void (*pump_events)();
  void (*deliver_mouse_events)();
  void (*present_frame)(bool force);
};

// One poll with these services. `caller` is the native address that called
// the poll, named in the diagnostics' logs. A poll started while one runs (a
// handler that polls) returns at once.
void run_poll(const PollHostServices& services, const void* caller);

// Clears the re-entry guard (machine reset).
void reset_poll_guard();

// Starts the 1 ms host timer that asks for polls; later calls do nothing.
void start_poll_timer();
// Whether start_poll_timer may start the host timer. Test fixtures that run
// guest code forbid it, so that polls come only where the test runs them;
// forbidding also stops a running timer.
void allow_poll_timer(bool allowed);

// Asks for a poll: waiting loops run one at their next back edge.
void request_poll();

// The host timer's callback, on the timer's thread: asks for a poll and
// keeps the timer firing every `interval` milliseconds.
std::uint32_t rt_request_poll(std::uint32_t interval, void* param);
