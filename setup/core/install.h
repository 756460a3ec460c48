// One installation of the game: the disc copied into the install folder, the
// game's files unpacked, the game program written out, an uninstaller, the
// uninstall entry and the shortcuts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "setup/core/progress.h"
#include "setup/platform/free_space.h"

// Where the user makes the choices that a failure's advice names: switches
// on the command line, or the fields and boxes of the setup window.
enum class ChoicesMadeIn { command_line, window };

struct SetupOptions {
  std::string
      cd;  // The disc source: a folder, drive, image or CUE sheet; empty when none was chosen.
  std::string dir;  // The install folder ("~/" is the home folder); empty when none was chosen.
  bool desktop_shortcut = true;
  bool start_menu_shortcut = true;
  bool force = false;  // Install into a game folder that is not an installation of ours.
  ChoicesMadeIn choices_made_in = ChoicesMadeIn::command_line;
};

// Extra bytes on top of the disc that the progress counts: 6 MiB for the game
// files and 2 MiB for the program and the entries.
inline constexpr std::uint64_t kGameFilesProgressBytes = 6u << 20;
inline constexpr std::uint64_t kFinishProgressBytes = 2u << 20;

// What setup says, logged as an error, when memory runs out.
inline constexpr const char* kOutOfMemory = "out of memory";

// True when the install folder holds a "game" (folder, file or link) that no
// uninstall record names as an installation's: installing would write into
// something of the user's own.
bool holds_foreign_game_folder(const std::filesystem::path& install_folder);

// Installs the game; true on success. Every step logs what it does, and a
// failure ends with one ERROR line that says why and what to do. Before
// anything is written it refuses a disc that lies in the folder it would be
// copied to, a foreign game folder unless `force` is set, and a disc with
// less free space than the whole installation takes (lack_of_room). The
// folder's uninstall record is written first and lists every folder and file
// the installation creates there as it goes. An installation that fails once
// it has begun to write (a write in the install folder that fails ends it)
// removes every file and folder it created, never one that was there before,
// and puts the record back as it was, byte for byte. Running out of memory
// once it has begun to write ends it the same way, and before with "ERROR: out
// of memory". Asked to stop (request_install_stop), it stops at its next write
// and ends as a failed write does, with one line that says it was stopped and
// what it removed. The callback (may be empty) hears the bytes done and in
// total whenever they move.
bool do_install(const SetupOptions& options, const ProgressCallback& callback,
                const FreeSpaceQuery& free_space = free_disc_space);
