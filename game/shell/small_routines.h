// The shell's game functions that only return a constant or read a field:
// the defaults of the main loop's runner arguments, the sound-effects volume,
// the -1 of the error paths and two sprite accessors. None checks or changes
// anything.
#pragma once

#include <cstdint>

// The sound-effects volume setting (0 to 0x7FFF).
inline constexpr std::uint32_t kSoundVolume = 0x502AC4;

// `mode4_default_arg1` to `_arg6` and `return_minus_one`.
std::int32_t minus_one();
// `mode5_default_arg2` and `_arg3`.
std::int32_t zero();
// `get_sound_volume_2`: the dword of the sound-effects volume setting.
std::uint32_t sound_volume_setting();

// The sprite's current animation-script position (+68) and its flag word
// (+56); no null check.
std::uint32_t sprite_get_script_pos(std::uint32_t sprite);
std::uint32_t sprite_get_flags(std::uint32_t sprite);
