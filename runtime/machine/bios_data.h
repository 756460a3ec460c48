// The BIOS data area at guest 0x400 as the runtime keeps it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kBiosEquipmentWord = 0x410;
inline constexpr std::uint32_t kBiosKeyboardHead = 0x41A;
inline constexpr std::uint32_t kBiosKeyboardTail = 0x41C;
inline constexpr std::uint32_t kBiosVideoMode = 0x449;
inline constexpr std::uint32_t kBiosColumns = 0x44A;
inline constexpr std::uint32_t kBiosTickCount = 0x46C;
inline constexpr std::uint32_t kBiosKeyboardStart = 0x480;
inline constexpr std::uint32_t kBiosKeyboardEnd = 0x482;
inline constexpr std::uint32_t kBiosRowsMinusOne = 0x484;

// Puts the words that the runtime and the game read into their power-on state.
void reset_bios_data_area();

// What the BIOS does on a timer tick: count it, then run the user tick
// interrupt 1Ch when the game has hooked it.
void rt_bios_timer_tick();
