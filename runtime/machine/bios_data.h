// The BIOS data area at guest 0x400 as the runtime keeps it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kBiosEquipmentWord = 0x410;
// Shift, Ctrl, Alt and the lock keys (bits 0 to 6), and a second byte of
// shift flags after it.
inline constexpr std::uint32_t kBiosShiftFlags = 0x417;
// The keyboard ring: offsets from 0x400 of the next key word to read and of
// where the next one is stored, and (below) of the ring's start and end.
inline constexpr std::uint32_t kBiosKeyboardHead = 0x41A;
inline constexpr std::uint32_t kBiosKeyboardTail = 0x41C;
inline constexpr std::uint32_t kBiosVideoMode = 0x449;
inline constexpr std::uint32_t kBiosColumns = 0x44A;
inline constexpr std::uint32_t kBiosTickCount = 0x46C;
inline constexpr std::uint32_t kBiosKeyboardStart = 0x480;
inline constexpr std::uint32_t kBiosKeyboardEnd = 0x482;
inline constexpr std::uint32_t kBiosRowsMinusOne = 0x484;
// Keyboard LEDs (bits 0 to 2) and the keyboard's answers to a command: bit 4
// acknowledge, bit 5 resend, bit 7 transmit error.
inline constexpr std::uint32_t kBiosKeyboardStatus = 0x497;

// Puts the words that the runtime and the game read into their power-on state.
void reset_bios_data_area();

// What the BIOS does on a timer tick: count it, then run the user tick
// interrupt 1Ch when the game has hooked it.
void rt_bios_timer_tick();
