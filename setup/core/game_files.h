// What the installer knows of this game's disc: how to recognise it, which of
// its files make up the game's hard-disk part, and the game's first settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/core/cd_source.h"

// The names gathered from the disc's list files; names may repeat.
using NameList = std::vector<std::string>;

// True when both of the game's archives are on the disc (nothing else of it is
// examined).
bool game_is_cd(const CdSource* source);

// Fills the hd folder from the copied disc in the cd folder: MERIXINS.ZIP
// whole, of MERIX.ZIP the listed files and every font, then the SAVEGAME
// folder and, unless there is one, the default merix.ini. False (with a
// message in the log) when either archive yields nothing or when its writes
// are stopped.
bool game_install_files(const std::filesystem::path& cd_folder,
                        const std::filesystem::path& hd_folder);

// What game_install_files will write into the hd folder, by the sizes the
// disc's archives declare.
struct UnpackedBytes {
  std::uint64_t written = 0;
  // Of the files already in the hd folder, those that unpacking replaces; the
  // others (saved games among them) stay.
  std::uint64_t replaced = 0;
};

// Measures the unpacking on the disc itself, before anything is copied;
// nothing when an archive cannot be read (unpacking it then fails and says
// why).
std::optional<UnpackedBytes> game_files_bytes(const CdSource& source,
                                              const std::filesystem::path& hd_folder);

// The ZIP filters: every entry; and listed names or font files (".fon").
bool want_all(std::string_view file_name);
bool want_listed(std::string_view file_name, const NameList& names);

// The tokens of one list file that name files: separated by blanks, tabs, line
// breaks or NUL bytes, cut to 127 characters, holding a '.', and not starting
// with '@'.
void add_listed_names(std::string_view list_text, NameList& names);

// The picture on the disc from which the game's icons would be made: none.
std::optional<std::string> game_icon_lbm();

// The first version of the game's settings file, as setup writes it.
std::string_view default_settings_text();
