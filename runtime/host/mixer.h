// The 32-voice mixer behind the sound driver's functions: the runtime's sound
// card, mixing on SDL's audio thread.
#pragma once

#include <cstdint>

// Opens the default playback device once (44100 Hz, 16-bit stereo) and starts
// it; "sound_out.wav" captures the output when MX_WAVOUT is set. A device
// that cannot be opened is logged and the mixer works on without one.
void rt_open_audio();

// Closes the device and finishes the capture file. Registered to run when the
// process ends normally once a device has opened.
void rt_close_audio();

// The audio callback: mixes every playing voice into `length` bytes of 16-bit
// stereo frames. Runs under the device's lock.
void rt_mix_audio(void* unused, std::uint8_t* stream, int length);

// Frees every voice and its buffers and closes the sound driver.
void rt_stop_all_voices();

// The program runner's reset before a guest program runs: every voice stops
// and the driver's start log counts again from zero. The name is not used.
void rt_sound_reset(const char* name);

// Voices that are playing now.
int rt_count_active_voices();
