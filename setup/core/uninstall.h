// Removing an installation: exactly what setup made, never the user's own
// files, and only where the uninstall entry records an installation.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

// An install folder that the uninstall entry records and that holds the
// installation's programs; only find_installation makes one.
class Installation {
 public:
  const std::filesystem::path& folder() const { return folder_; }

 private:
  explicit Installation(std::filesystem::path folder) : folder_(std::move(folder)) {}
  friend std::optional<Installation> find_installation(const std::filesystem::path& folder);

  std::filesystem::path folder_;  // As the entry records it.
};

// The installation in the folder: the entry's InstallLocation is that folder
// and it holds the game program and the uninstaller as plain files. Nothing
// otherwise, so a copy of setup started from any other folder removes nothing.
std::optional<Installation> find_installation(const std::filesystem::path& folder);

// Removes the shortcuts that start the installed game, the uninstall entry,
// the game's tree (the disc copy, the game's files, its settings and saved
// games), the programs and the files the game writes beside them, and the
// install folder when nothing else is left in it. The setup log in the
// user's state folder stays. Links are removed, never followed. Whatever
// cannot be deleted stays.
void do_uninstall(const Installation& installation);
