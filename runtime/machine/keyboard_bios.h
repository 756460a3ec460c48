// int 16h, the keyboard BIOS, and the key queue behind it and the DOS
// console functions.
#pragma once

#include <cstdint>

void rt_int16_keyboard();

// Queues a key code (scan code high byte, character low byte); dropped when
// 63 keys are already waiting.
void rt_push_key(std::uint16_t key);

// 1 when a key is waiting; pumps host events first.
int rt_key_available();

// Takes the next key code (scan code high byte, character low byte). With
// `wait` set it polls and presents until a key arrives; without, it answers
// 0 when none is waiting.
int rt_read_key(std::uint16_t& key, bool wait);

// Empties the key queue (machine reset).
void reset_key_queue();
