// Removing an installation: what it created and what the game wrote there,
// never the user's own files, and only where an uninstall record names an
// installation.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "setup/core/uninstall_entry.h"

// An install folder that an uninstall record names; only find_installation
// makes one.
class Installation {
 public:
  const std::filesystem::path& folder() const { return entry_.install_location; }
  const UninstallEntry& entry() const { return entry_; }

 private:
  explicit Installation(UninstallEntry entry) : entry_(std::move(entry)) {}
  friend std::optional<Installation> find_installation(const std::filesystem::path& folder);

  UninstallEntry entry_;
};

// The installation in the folder: a record's InstallLocation is that folder,
// and either the record lists what the installation created (a half-made
// installation's too) or the folder holds the game program and the
// uninstaller as plain files. Nothing otherwise, so a copy of setup started
// from any other folder removes nothing.
std::optional<Installation> find_installation(const std::filesystem::path& folder);

// Removes the shortcuts that start the installed game and the installation's
// record, then in the install folder: every file the record's manifest lists,
// the files the game writes (merix's options and log beside it, its settings
// and saved games in folders the installation made), and the folders the
// installation made once they are empty, the install folder last. A record
// without a manifest, from a setup that kept none, removes only the
// programs, the files merix writes beside them and the icons, never a folder
// that is not empty. Links are removed, never followed, and no path through
// a link is acted on. Files that a setup cut short left under its temporary
// names go too, in the install folder and where the installation wrote.
// Whatever else is in those folders stays, each entry logged as "kept <path>".
void do_uninstall(const Installation& installation);
