// CD audio: the game plays ranges of disc sectors; their sound comes from the
// track WAV files of <root>/cdaudio listed in its toc.txt, played on an SDL
// audio device of its own (44100 Hz, 16-bit stereo); in the program, when no
// device opens, on a silent one that moves the play on in time.
//
// The play state changes on the main thread under the device's lock and
// advances on the audio thread; its words and the volume are atomic, so the
// CD-ROM extension reads them without the lock.
#pragma once

#include <cstdint>

#include "runtime/machine/cd_audio_player.h"
#include "runtime/machine/cd_track_table.h"

// Reads toc.txt the first time; later calls do nothing.
void rt_cd_load_toc();

// The track list as loaded (the start values before rt_cd_load_toc).
const CdTrackTable& rt_cd_tracks();

// Plays `sector_count` sectors from `first_sector`, cut at the lead-out;
// opens the audio device at the first call (after rt_start_audio, a silent
// one once when none opens; otherwise it tries again at the next play).
void rt_cd_audio_play(std::uint32_t first_sector, std::uint32_t sector_count);

// Pauses a play that sounds; ends one that is paused or finished.
void rt_cd_audio_stop();

// Goes on with a paused play.
void rt_cd_audio_resume();

// 1 while a play sounds (started and not paused), else 0.
int rt_cd_audio_playing();

// Volume 0..255; other values are clamped.
void rt_cd_set_volume(int value);
int rt_cd_volume();

CdPlayStatus rt_cd_audio_status();

// Makes the track's file the open one; 1 when it is open, 0 when it cannot be
// opened. Called on the audio thread.
int rt_cd_open_track(unsigned track);

// The device's callback: fills `buffer` with `byte_count` bytes of the play
// (silence when nothing plays) and advances the play.
void rt_cd_audio_callback(void* userdata, std::uint8_t* buffer, int byte_count);

// Closes the audio device (or the silent one) and the track file; afterwards the player is as at
// start, with the track list not read yet.
void rt_cd_audio_shutdown();
