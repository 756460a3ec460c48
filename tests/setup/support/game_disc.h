// A small stand-in for the game's disc: its two archives, its list files and
// a few other files in folders, as a folder or as an ISO9660 image.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"

using FileList = std::vector<std::pair<std::string, Bytes>>;

// The disc's files by their paths below the disc's root.
FileList game_disc_files();

// What the hd folder holds after installing from that disc (merix.ini
// included), by file name.
FileList expected_hd_files();

// The disc's MERIXINS.ZIP, with the entries `first` before its own.
Bytes game_installer_archive(std::vector<ZipEntry> first = {});

Bytes game_disc_iso();

// Writes the disc's files below the folder with the names in `lower_case`
// when asked (as a Linux mount shows them).
void write_game_disc_folder(const std::filesystem::path& folder, bool lower_case);
