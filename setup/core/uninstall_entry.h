// The record of an installation that uninstalling finds it by: an INI file
// per installed product under the user's data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// <data home>/uninstall/Velmora_Korvel.ini
std::filesystem::path uninstall_entry_path();

// The entry's text: display name, uninstall command, icon, install folder,
// publisher, estimated size in KiB ((disc bytes + 20 MiB) >> 10) and the
// no-modify and no-repair flags.
std::string uninstall_entry_text(const std::filesystem::path& install_folder,
                                 std::uint64_t disc_bytes);

// Writes the entry, replacing an older one; false (logged) when it cannot be written.
bool write_uninstall_entry(const std::filesystem::path& install_folder, std::uint64_t disc_bytes);

// The InstallLocation of the entry; nothing when there is no entry or it names
// no absolute folder.
std::optional<std::filesystem::path> recorded_install_location();

// Deletes the entry, and its folder when nothing else is left in it.
void remove_uninstall_entry();
