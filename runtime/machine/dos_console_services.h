// The console functions of int 21h: keys come from the key queue, text goes
// to the log rather than the screen.
#pragma once

#include <cstdint>

void dos_read_key();         // 01h, 07h, 08h
void dos_write_character();  // 02h
void dos_direct_console();   // 06h
void dos_write_string();     // 09h
void dos_input_status();     // 0Bh

// Copies the guest bytes of [address, address + length) into the log as they
// are. The range must lie inside guest memory.
void dos_log_guest_text(std::uint32_t address, std::uint64_t length);
