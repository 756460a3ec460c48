// The library's timer event service: up to sixteen far callbacks, each with
// a rate in calls per second, share the timer interrupt. The PIT runs fast
// enough for the fastest event, and the dispatcher calls each event from a
// 16.16 accumulator so that slower ones are called on a fraction of the
// interrupts. Slot 15 can hand interrupts on to the handler that held the
// vector before the library's.
//
// Results: 0 success, 10 a handle above 15, a free slot, or a rate or
// divisor that gives no interrupt (0, or above the PIT clock), refused with
// nothing changed; 11 no free slot.
#pragma once

#include <cstdint>

// Flags of sos_timer_init.
inline constexpr std::uint32_t kSosTimerDoNotHook = 0x1;
inline constexpr std::uint32_t kSosTimerUseDpmi = 0x2;

// Starts the service: hooks the timer interrupt unless the flags say not to,
// and with a chain rate (calls per second, or 0xFF00 for the BIOS rate; 0
// for none) puts the event that passes interrupts on into slot 15.
std::uint32_t sos_timer_init(std::uint32_t chain_rate, std::uint32_t flags);
// Gives the interrupt back to the previous handler at the BIOS rate while
// hooked; the events and the hooked flag stay.
std::uint32_t sos_timer_uninit();
// Takes the first free slot for the callback at `rate` and stores its index
// as a u32 through the handle's far pointer.
std::uint32_t sos_timer_register_event(std::uint32_t rate, std::uint32_t callback_offset,
                                       std::uint32_t callback_selector,
                                       std::uint32_t handle_offset,
                                       std::uint32_t handle_selector);
// A faster rate speeds the timer up, a slower one never slows it; every
// accumulator starts again from 0.
std::uint32_t sos_timer_set_event_rate(std::uint32_t handle, std::uint32_t rate);
// Frees the slot and runs the timer for the fastest event left.
std::uint32_t sos_timer_remove_event(std::uint32_t handle);
// The slot's rate; 0 for a handle above 15.
std::uint32_t sos_timer_get_event_rate(std::uint32_t handle);
// Makes `divisor` the current one and programs the PIT with it (when hooked).
std::uint32_t sos_timer_set_divisor(std::uint32_t divisor);
// Far routine run by the interrupt handler on every timer interrupt: calls
// each used event whose accumulator reaches a whole call.
void sos_timer_dispatch();
// Far routine, slot 15's callback: ends the interrupt through the previous
// handler while hooked, else returns to the dispatcher.
void sos_timer_chain_event();
