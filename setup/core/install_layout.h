// Where an installation puts its files in the install folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>

inline constexpr const char* kGameProgramName = "merix";
inline constexpr const char* kUninstallerName = "uninstall";
// The game's tree: the disc copy, the game's files, its settings and saved games.
inline constexpr const char* kGameFolderName = "game";

// Files that belong to the installation when they sit beside the programs:
// the game's options and its log, and a setup log.
inline constexpr std::array<const char*, 3> kGameWrittenFileNames = {"merix_pc.ini", "merix.log",
                                                                     "setup.log"};

// The install folder a user's text names, as an absolute path without a
// trailing slash ("~/" is the home folder); empty for an empty text.
std::filesystem::path install_folder_path(const std::string& text);
