// The shell's small game functions: the defaults of the main loop's runner
// arguments, the sound-effects volume, the -1 of the error paths, two sprite
// accessors, the layer of a control, and the start-up step that lets the
// settings file reach the mouse switch. None checks anything.
#pragma once

#include <cstdint>

// The sound-effects volume setting (0 to 0x7FFF).
inline constexpr std::uint32_t kSoundVolume = 0x502AC4;

// `mode4_default_arg1` to `_arg6` and `return_minus_one`.
std::int32_t minus_one();
// `mode5_default_arg2` and `_arg3`.
std::int32_t zero();
// `get_sound_volume` and `get_sound_volume_2`: the dword of the sound-effects
// volume setting.
std::uint32_t sound_volume_setting();

// The sprite's current animation-script position (+68) and its flag word
// (+56); no null check.
std::uint32_t sprite_get_script_pos(std::uint32_t sprite);
std::uint32_t sprite_get_flags(std::uint32_t sprite);

// Stores the layer in the control and asks the next UI step to sort the
// control table again; the layer.
std::int32_t control_set_layer(std::uint32_t control, std::int32_t layer);

// A static initialiser of the program: points the value of the settings
// file's `Scale` key at the mouse switch, so that reading the settings sets
// the switch.
void store_mouse_data_pointer();
