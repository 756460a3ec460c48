// The emulated timer, channel 0 of the PIT: how the game programs it through
// its ports, and the timer periods counted against the host counter.
#pragma once

#include <cstdint>
#include <optional>

// A divisor of 0 stands for 65536. Sets the period in host counter ticks and
// logs the rate.
void rt_set_timer_divisor(std::uint16_t divisor);
// Timer interrupts a second as last programmed (the BIOS rate of 18.2 Hz
// before the game programs the timer).
double rt_timer_rate_hz();

// Delivers the periods that have come by host counter value `now`, at most
// 8 at a time, and drops a larger backlog; answers how many it delivered.
// The first call sets the BIOS rate of 18.2 Hz when the game has not
// programmed the timer.
unsigned run_timer_periods(std::uint64_t now);

// Host counter ticks from `now` until the next period falls due: 0 when one
// is due already or the periods have not started (no poll yet).
std::uint64_t counter_ticks_to_next_period(std::uint64_t now);
// The same on any thread (the host timer's): counter ticks from `now` to the
// first period boundary after it, as if every due period had been delivered;
// none before the first poll.
std::optional<std::uint64_t> counter_ticks_to_next_boundary(std::uint64_t now);

// Period and time of the next period back to "not set" (machine reset). How
// far the game got in programming the PIT is kept.
void reset_timer();

// Port 43h: the mode byte; only "low byte, then high byte" access arms the
// count writes. Port 40h: the count bytes of channel 0.
void pit_write_mode(std::uint8_t value);
void pit_write_channel0(std::uint8_t value);
