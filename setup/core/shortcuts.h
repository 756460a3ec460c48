// The game's menu entry and desktop icon: freedesktop .desktop files.
#pragma once

#include <filesystem>

struct ShortcutPaths {
  std::filesystem::path start_menu;  // In the user's applications folder.
  std::filesystem::path desktop;     // In the user's desktop folder.
};

// "Velmora.desktop" in the applications folder and in the desktop folder.
ShortcutPaths shortcut_paths();

// Writes one shortcut that starts the target in the working folder; false
// (logged) when it cannot be written.
bool make_link(const std::filesystem::path& link, const std::filesystem::path& target,
               const std::filesystem::path& working_folder);

// Deletes a shortcut when it starts the target; a shortcut to anything else,
// or a file that is no shortcut, stays.
void remove_link_to(const std::filesystem::path& link, const std::filesystem::path& target);
