/*
 * Builds the name and text of an installation's record, and later finds that record again and
 * deletes it. The hash only serves to keep the file names of different folders apart: the search
 * ignores it, reads the files with a fitting name and compares the folder recorded inside. Paths
 * are checked on reading, because they decide what uninstalling removes.
 */
#include "setup/core/uninstall_entry.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "setup/core/file_util.h"
#include "setup/core/install_layout.h"
#include "setup/platform/key_file.h"
#include "setup/platform/xdg_dirs.h"

namespace {

constexpr const char* kKey = "Velmora_Korvel";
constexpr std::uint64_t kInstallExtraBytes = 20u << 20;

// FNV-1a, 64 bits.
std::uint64_t path_hash(std::string_view text) {
  // The cast below keeps bytes above 0x7F from being sign-extended, which would change the hash.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

// A manifest path: relative, and made only of names (no ".", ".." or root).
std::optional<std::filesystem::path> plain_relative_path(const std::string& text) {
  const std::filesystem::path path(text);
  if (path.empty() || path.has_root_path()) return std::nullopt;
  // For example "data/a.bin" passes and "../a.bin" does not; "data/" fails too, since a trailing
  // slash gives an empty last part.
  for (const std::filesystem::path& part : path) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  }
  return path;
}

std::optional<CreatedPaths> manifest_of(std::string_view text) {
  const std::optional<KeyFileEntries> lines = key_file_group(text, kManifestGroup);
  // A missing group is not the same as an empty one: without it uninstalling falls back to the
  // known names, with an empty one it works from empty lists.
  if (!lines) return std::nullopt;
  CreatedPaths created;
  for (const auto& [key, value] : *lines) {
    const std::optional<std::filesystem::path> path = plain_relative_path(value);
    if (!path) continue;
    if (key == kCreatedFolderKey) created.folders.push_back(*path);
    if (key == kWrittenFileKey) created.files.push_back(*path);
  }
  return created;
}

std::optional<UninstallEntry> read_entry(const std::filesystem::path& file) {
  const std::optional<std::vector<std::uint8_t>> bytes = read_file(file);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const std::optional<std::string> location = key_file_value(text, kKey, "InstallLocation");
  if (!location || !std::filesystem::path(*location).is_absolute()) return std::nullopt;
  return UninstallEntry{file, *location, manifest_of(text)};
}

// The prefix test also accepts a name without a hash, such as Velmora_Korvel.ini.
bool is_entry_name(const std::string& name) {
  return name.starts_with(kKey) && name.ends_with(".ini");
}

}  // namespace

std::filesystem::path uninstall_entries_dir() { return xdg_data_home() / "uninstall"; }

std::filesystem::path uninstall_entry_path(const std::filesystem::path& install_folder) {
  std::error_code error;
  // Resolves links and dots in the part of the path that exists, so two spellings of one folder
  // share a record, even before the folder is created.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(install_folder, error);
  if (error) resolved = install_folder;
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx",
                static_cast<unsigned long long>(path_hash(resolved.string())));
  return uninstall_entries_dir() / (std::string(kKey) + "-" + hex.data() + ".ini");
}

std::string uninstall_entry_text(const std::filesystem::path& install_folder,
                                 std::uint64_t disc_bytes) {
  const std::string uninstaller = (install_folder / kUninstallerName).string();
  // The uninstaller's path is quoted so that a space in it does not split the command. For
  // 104857600 disc bytes EstimatedSize is (104857600 + 20971520) >> 10 = 122880.
  return key_file_text(kKey,
                       {{"DisplayName", "Velmora (Korvel)"},
                        {"UninstallString", "\"" + uninstaller + "\" /uninstall"},
                        {"DisplayIcon", (install_folder / kGameProgramName).string()},
                        {"InstallLocation", install_folder.string()},
                        {"Publisher", "Korvel port (fan project)"},
                        {"EstimatedSize", std::to_string((disc_bytes + kInstallExtraBytes) >> 10)},
                        {"NoModify", "1"},
                        {"NoRepair", "1"}});
}

std::optional<UninstallEntry> find_uninstall_entry(const std::filesystem::path& folder) {
  for (const std::filesystem::directory_entry& file : list_folder(uninstall_entries_dir())) {
    std::error_code error;
    if (!file.is_regular_file(error) || !is_entry_name(file.path().filename().string())) continue;
    std::optional<UninstallEntry> entry = read_entry(file.path());
    // With the error argument a folder that no longer exists counts as different instead of
    // throwing, and the search goes on.
    if (entry && std::filesystem::equivalent(folder, entry->install_location, error)) return entry;
  }
  return std::nullopt;
}

void remove_uninstall_entry(const UninstallEntry& entry) {
  remove_file(entry.file);
  remove_empty_folder(entry.file.parent_path());
}
