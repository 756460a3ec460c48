// The library's handler of the timer interrupt (IRQ0, vector 8) and the
// timer hardware beneath its event service: the vector calls of the DPMI
// host or of DOS, channel 0 of the PIT, and the IRQ0 bit of the master
// interrupt controller's mask. Every routine but the handler keeps all
// registers; ports and vectors are touched only while the hooked flag is set.
#pragma once

#include <cstdint>

// Entered through vector 8 on an interrupt frame. Acknowledges the
// interrupt and, unless it is still running the callback of an earlier one,
// far-calls the callback on the private stack with every register of the
// interrupted code kept in a frame on that code's stack.
void sos_timer_irq_handler();
// Programs channel 0 with the divisor's low 16 bits, IRQ0 masked meanwhile.
void sos_timer_program_pit(std::uint32_t divisor);
// Stores the callback and the data selector; while hooked, puts the handler
// on vector 8 (keeping the previous one) and programs the PIT.
void sos_timer_install_handler(std::uint32_t divisor, std::uint32_t callback_offset,
                               std::uint32_t callback_selector);
void sos_timer_mask_irq();
void sos_timer_unmask_irq();
// Gives vector 8 back to the previous handler and the PIT its BIOS count.
void sos_timer_remove_handler();
// Called by an event from inside the callback: while hooked, ends the
// interrupt through the previous handler and does not return (the native
// activations of the callback up to the handler end at once); otherwise
// returns at once.
void sos_timer_chain_previous();
