// The protected-mode interrupt vectors and the delivery of an interrupt to a
// handler that the game installed.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"

inline constexpr unsigned kTimerVector = 0x08;
inline constexpr unsigned kKeyboardVector = 0x09;
inline constexpr unsigned kUserTickVector = 0x1C;

// Every vector back to its magic default handler.
void reset_pm_vectors();

void rt_set_pm_vector(unsigned n, std::uint32_t address);
std::uint32_t rt_get_pm_vector(unsigned n);

// A vector is hooked when the game put a real handler address there.
bool is_vector_hooked(unsigned n);

// Runs the game's interrupt handler at `handler` as the hardware would and
// puts the interrupted registers back.
void rt_deliver_interrupt(std::uint32_t handler);

// The poll (see poll.h) with the host's event pump, mouse delivery and presenter.
void rt_poll_timer_and_input();
// The waiting poll (see poll.h) with the same services: the back edge of a
// loop that waits for the clock or for input, which sleeps while nothing
// new comes.
void rt_poll_while_waiting();

// The poll when its flag asks for one: run at the back edge of every loop that
// waits and at every call through the map.
inline void rt_poll_if_requested() {
  if (g_poll_flag.load(std::memory_order_relaxed) != 0) rt_poll_timer_and_input();
}
