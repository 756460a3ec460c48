// The 32-voice mixer behind the sound driver's functions: the runtime's sound
// card, mixing on SDL's audio thread (or, without a device, on a silent one's).
#pragma once

#include <cstdint>

// The program's sound: starts SDL's audio driver (the one SDL_AUDIODRIVER
// names, else SDL's choice) and has the mixer keep time without a device from
// then on. A driver that does not start ends nothing; the mixer tells of it
// when it opens.
void rt_start_audio();
// Whether rt_start_audio asked for silent devices in place of devices that
// do not open (until rt_close_audio).
bool rt_audio_silent_without_device();

// Opens the default playback device once (44100 Hz, 16-bit stereo) and starts
// it; "sound_out.wav" captures the output when MX_WAVOUT is set. A device
// that cannot be opened is one line of the log. After rt_start_audio a
// silent device takes its place, which mixes at the same rate and discards
// the output, so that voices play on, are warned and end as they would with
// a device; otherwise nothing mixes but the caller of rt_mix_audio.
void rt_open_audio();

// Closes the device or the silent one, finishes the capture file and undoes
// rt_start_audio's silent stand-in (not SDL's driver, which SDL_Quit ends).
// Registered to run when the process ends normally once either has opened.
void rt_close_audio();

// The audio callback: mixes every playing voice into `length` bytes of 16-bit
// stereo frames. Runs under the lock of the device that calls it, SDL's or
// the silent one.
void rt_mix_audio(void* unused, std::uint8_t* stream, int length);

// Frees every voice and its buffers and closes the sound driver.
void rt_stop_all_voices();

// The program runner's reset before a guest program runs: every voice stops
// and the driver's start log counts again from zero. The name is not used.
void rt_sound_reset(const char* name);

// Voices that are playing now.
int rt_count_active_voices();
