// Bringing the sound layer up over the sound driver and down again: the
// locks on what interrupt-time sound code touches, the driver's
// initialisation with the game's settings, the voice slots, and the hook
// through which the game's timer interrupt reaches the driver's timer
// service. The master volume is set here too.
#pragma once

#include <cstdint>

// The sound device from the game's settings; 0 for none.
inline constexpr std::uint32_t kSoundDevice = 0x589554;
// 1 once `sound_init` brought the driver up; the timer hook reads it.
inline constexpr std::uint32_t kSoundUp = 0x58EEA1;
// The three hardware values of the game's settings, a u32 each, in order.
inline constexpr std::uint32_t kSoundHardwareValues = 0x502AAC;
// A copy of the driver handle, for the movie's voice.
inline constexpr std::uint32_t kDriverHandleCopy = 0x60EF34;
// The driver's timer service as its initialisation handed it out.
inline constexpr std::uint32_t kDriverTimerOffset = 0x60EF2C;
inline constexpr std::uint32_t kDriverTimerSelector = 0x60EF30;  // u16

// Game functions (arguments and results as the guest sees them).

// Lock (unlock) the completion callback's code and the layer's data block.
void lock_sound_memory();
void unlock_sound_memory();
// The timer hook first (installed even without a device, idle until sound is
// up); then, with a device, the driver initialised from the first driver
// path, or from the second when that fails (two failures end the game), its
// capabilities, the library's locks, the four free voice slots and the
// silence buffer. 0, or -1 without a device (effects and music switched off)
// or when the capability call fails.
std::int32_t sound_init();
// Removes the timer hook; with sound up and a device, unlocks the library and
// the layer's memory and releases the driver (a failure ends the game). The
// sound-up flag stays as it was.
void sound_shutdown();
void sound_lock_timer_callback();
void sound_unlock_timer_callback();
// The game's timer callback: a far call of the driver's timer service while
// sound is up.
void sound_timer_tick();
// The driver's master volume at the level's low 16 bits; nothing while
// effects are off.
void sound_set_master_volume(std::uint32_t level);
