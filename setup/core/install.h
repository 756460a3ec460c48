// One installation of the game: the disc copied into the install folder, the
// game's files unpacked, the game program written out, an uninstaller, the
// uninstall entry and the shortcuts.
#pragma once

#include <string>

#include "setup/core/progress.h"

struct SetupOptions {
  std::string
      cd;  // The disc source: a folder, drive, image or CUE sheet; empty when none was chosen.
  std::string dir;  // The install folder ("~/" is the home folder); empty when none was chosen.
  bool desktop_shortcut = true;
  bool start_menu_shortcut = true;
};

// Extra bytes on top of the disc that the progress counts: 6 MiB for the game
// files and 2 MiB for the program and the entries.
inline constexpr std::uint64_t kGameFilesProgressBytes = 6u << 20;
inline constexpr std::uint64_t kFinishProgressBytes = 2u << 20;

// Installs the game; true on success. Every step logs what it does and every
// failure its reason; nothing written before a failure is removed. The callback
// (may be empty) hears the bytes done and in total whenever they move.
bool do_install(const SetupOptions& options, const ProgressCallback& callback);
