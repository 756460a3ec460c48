// The records of installations that uninstalling finds them by: one INI file
// per install folder under the user's data folder, holding the uninstall
// entry's values and the manifest of what the installation created there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What an installation created in its install folder, by paths relative to
// that folder, in the order they appeared.
struct CreatedPaths {
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> files;
};

struct UninstallEntry {
  std::filesystem::path file;              // The record itself.
  std::filesystem::path install_location;  // As recorded; always absolute.
  // Nothing for a record that a setup without manifests wrote.
  std::optional<CreatedPaths> created;
};

// The manifest's group in a record and the keys of its lines.
inline constexpr const char* kManifestGroup = "Manifest";
inline constexpr const char* kCreatedFolderKey = "Folder";
inline constexpr const char* kWrittenFileKey = "File";

// <data home>/uninstall
std::filesystem::path uninstall_entries_dir();

// The record of an install folder: Velmora_Korvel-<16 hex digits>.ini in the
// entries folder, named by a hash of the folder's resolved path.
std::filesystem::path uninstall_entry_path(const std::filesystem::path& install_folder);

// The entry's values: display name, uninstall command, icon, install folder,
// publisher, estimated size in KiB ((disc bytes + 20 MiB) >> 10) and the
// no-modify and no-repair flags.
std::string uninstall_entry_text(const std::filesystem::path& install_folder,
                                 std::uint64_t disc_bytes);

// The record whose InstallLocation is the folder, compared by identity, among
// every record of the entries folder (the one record a setup without
// manifests kept included). Manifest lines whose path is not a plain path
// inside the install folder are passed over.
std::optional<UninstallEntry> find_uninstall_entry(const std::filesystem::path& folder);

// Deletes the record, and the entries folder when nothing else is left in it.
void remove_uninstall_entry(const UninstallEntry& entry);
