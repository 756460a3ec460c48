/*
 * Rewrites an install folder's record with the entry's values and the earlier manifest, then keeps
 * it open and appends a line for each new path. begin() fills the set of recorded pairs while it
 * composes the text, and append() consults that same set, so a key and path pair is not repeated
 * across the two phases. Paths are kept relative to the install folder.
 */
#include "setup/core/install_manifest.h"

#include <system_error>
#include <vector>

#include "setup/core/file_util.h"
#include "setup/core/install_layout.h"
#include "setup/core/setup_log.h"
#include "setup/platform/key_file.h"

namespace {

// The folders of the game's tree as they are (links not entered), by paths
// relative to the install folder.
std::vector<std::filesystem::path> game_tree_folders(const std::filesystem::path& install_folder) {
  const std::filesystem::path game = install_folder / kGameFolderName;
  std::vector<std::filesystem::path> folders;
  if (!is_real_dir(game)) return folders;
  // The list runs from parent to child: the game folder first, and the iterator gives each folder
  // before its contents.
  folders.emplace_back(kGameFolderName);
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(
      game, std::filesystem::directory_options::skip_permission_denied, error);
  for (const std::filesystem::recursive_directory_iterator end; !error && it != end;
       it.increment(error)) {
    // is_directory() follows links, so a link to a folder passes it and needs the second test.
    if (it->is_directory(error) && !it->is_symlink(error))
      folders.push_back(it->path().lexically_relative(install_folder));
  }
  return folders;
}

}  // namespace

std::unique_ptr<InstallManifest> InstallManifest::begin(
    const std::filesystem::path& install_folder, std::uint64_t disc_bytes,
    const std::optional<UninstallEntry>& earlier) {
  // An earlier record with a manifest hands over its paths, one without gives the folders found on
  // disk but no files, and no earlier record leaves both lists empty.
  CreatedPaths created;
  if (earlier && earlier->created) {
    created = *earlier->created;
  } else if (earlier) {
    created.folders = game_tree_folders(install_folder);
  }
  std::string text =
      uninstall_entry_text(install_folder, disc_bytes) + "\n[" + kManifestGroup + "]\n";
  std::set<std::pair<std::string, std::string>> recorded;
  const auto add = [&](const char* key, const std::filesystem::path& path) {
    if (recorded.emplace(key, path.generic_string()).second)
      text += key_file_line(key, path.generic_string());
  };
  for (const std::filesystem::path& folder : created.folders) add(kCreatedFolderKey, folder);
  for (const std::filesystem::path& file : created.files) add(kWrittenFileKey, file);

  const std::filesystem::path record = uninstall_entry_path(install_folder);
  if (!write_file(record,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
    return nullptr;
  // Removed only once the new record is written, so a failed write leaves a record of another name
  // in place.
  if (earlier && earlier->file != record) remove_file(earlier->file);
  std::optional<UniqueFd> fd = open_for_appending(record);
  if (!fd) {
    setup_log_failure("cannot record the installation in %s", record.c_str());
    return nullptr;
  }
  std::unique_ptr<InstallManifest> manifest(
      new InstallManifest(install_folder, record, std::move(*fd)));
  // Handed over so that append() skips what the text above already lists.
  manifest->recorded_ = std::move(recorded);
  return manifest;
}

void InstallManifest::folder_created(const std::filesystem::path& folder) {
  append(kCreatedFolderKey, folder);
}

void InstallManifest::file_written(const std::filesystem::path& file, bool) {
  append(kWrittenFileKey, file);
}

void InstallManifest::append(const char* key, const std::filesystem::path& path) {
  const std::filesystem::path relative = path.lexically_relative(install_folder_);
  // For the install folder /a/b, the path /a/b/c/d becomes "c/d" and is recorded, /a/x becomes
  // "../x" and is dropped, and the folder itself becomes ".", dropped too.
  if (relative.empty() || relative == "." || *relative.begin() == "..") return;
  const std::string text = relative.generic_string();
  if (!recorded_.emplace(key, text).second) return;
  const std::string line = key_file_line(key, text);
  const std::error_code error =
      write_all(fd_, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  // Only the first failure is logged; later paths are still tried.
  if (error && !failed_) {
    failed_ = true;
    setup_log_failure("cannot record %s in %s: %s", path.c_str(), record_.c_str(), error.message().c_str());
  }
}
