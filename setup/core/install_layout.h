// Where an installation puts its files in the install folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>

inline constexpr const char* kGameProgramName = "merix";
inline constexpr const char* kUninstallerName = "uninstall";
// The game's tree: the disc copy, the game's files, its settings and saved games.
inline constexpr const char* kGameFolderName = "game";
inline constexpr const char* kCdFolderName = "cd";  // In the game's tree: drive D:.
inline constexpr const char* kHdFolderName = "hd";  // In the game's tree: drive C:.
// In the hd folder: the game's settings and the folder of its saved games.
inline constexpr const char* kGameSettingsName = "merix.ini";
inline constexpr const char* kSavedGamesFolderName = "SAVEGAME";

// Files that merix writes beside itself: its options and its log.
inline constexpr std::array<const char*, 2> kProgramWrittenFileNames = {"merix_pc.ini",
                                                                        "merix.log"};

// The install folder a user's text names, as an absolute path without a
// trailing slash ("~/" is the home folder); empty for an empty text.
std::filesystem::path install_folder_path(const std::string& text);
