// Scan codes on their way to the game's keyboard interrupt handler: a ring
// that host input fills and the poll empties through interrupt 9, and the
// code last taken from it, which port 60h answers.
#pragma once

#include <cstdint>

// A break code is the key's make code with this bit set.
inline constexpr std::uint8_t kBreakCodeBit = 0x80;

// Queues a make or break code; dropped when 63 codes are already waiting.
void push_keyboard_scan_code(std::uint8_t code);

// Takes every waiting code in turn as the current scan code and raises
// interrupt 9 for it when the game has hooked that vector (without a hook
// the codes are only consumed). With MX_KBDLOG set each code is logged with
// `caller`, the native address that called the poll, and a backtrace.
void deliver_keyboard_interrupts(const void* caller);

std::uint8_t current_scan_code();

// Empties the ring and sets the current scan code to 0 (machine reset).
void reset_keyboard_interrupts();
