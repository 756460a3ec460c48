// The game's own timer interrupt: a handler in front of whatever vector 8
// held, which advances the game clock by 4 per interrupt, passes every fourth
// interrupt on to the handler it replaced (so the BIOS tick keeps its rate
// while the timer runs four times as fast), acknowledges the other three
// itself and then calls one optional tick routine. Its state is the
// GameClock record (game_clock.h).
#pragma once

#include <cstdint>

// The word in the handler's own code area that the installation fills with
// the game's data selector; the handler loads ds (and es for the tick
// routine) from it. The handler's code and this word are 77 bytes from the
// handler's entry.
inline constexpr std::uint32_t kTimerDataSelectorWord = 0x435932;
inline constexpr std::uint32_t kTimerHandlerCodeBytes = 77;

// Installs the handler on vector 8 with virtual interrupts disabled; does
// nothing when it is installed already or when the code alias that writes
// the data selector cannot be had. Answers the word of the DPMI call that
// restores the interrupt state, zero-extended.
std::uint32_t install_timer();
// Puts the replaced protected-mode handler back and unlocks the handler's
// code and data; does nothing when the handler is not installed.
void remove_timer();
// Rounds the game clock up to a multiple of 16 and programs channel 0 of the
// PIT with the divisor's low 16 bits (0 stands for 65536); eax is kept.
void set_timer_rate(std::uint32_t divisor);
// The tick routine (a guest code address, or 0 for none) from the next
// interrupt on; answers the routine.
std::uint32_t set_timer_callback(std::uint32_t routine);

// Entered on an interrupt frame; keeps every register and flag of the
// interrupted code.
void timer_irq_handler();
