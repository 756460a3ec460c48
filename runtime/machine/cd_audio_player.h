// The CD audio player as the CD-ROM extension drives it: the host plays the
// disc's audio tracks and installs its player here (install_host_services);
// until it does, each of them ends the program with a fatal error.
#pragma once

#include <cstdint>

#include "runtime/machine/cd_track_table.h"

struct CdPlayStatus {
  bool playing = false;  // a play is active, paused or not
  bool paused = false;
  std::uint32_t current_sector = 0;
  std::uint32_t start_sector = 0;  // of the last play request
  std::uint32_t end_sector = 0;
};

struct CdAudioPlayer {
  // Reads the disc's track list the first time; later calls do nothing.
  void (*load_toc)();
  // The track list as loaded (the start values before load_toc).
  const CdTrackTable& (*tracks)();
  // Plays `sector_count` sectors from `first_sector`, cut at the lead-out.
  void (*play)(std::uint32_t first_sector, std::uint32_t sector_count);
  // Pauses a play that sounds; ends one that is paused or finished.
  void (*stop)();
  // Goes on with a paused play.
  void (*resume)();
  // 1 while a play sounds (started and not paused), else 0.
  int (*playing)();
  CdPlayStatus (*status)();
  // Volume 0..255; other values are clamped.
  void (*set_volume)(int value);
  int (*volume)();
};

extern CdAudioPlayer g_cd_audio_player;
