/*
 * Remembers each path this run made together with the FileLife it had then, and undo() removes a
 * path only while the two still agree. Files go before folders, and both in reverse order, so that
 * a folder's contents are gone before its own turn comes.
 */
#include "setup/core/run_creations.h"

#include <algorithm>

#include "setup/core/file_util.h"
#include "setup/core/install_stop.h"

void RunCreations::folder_created(const std::filesystem::path& folder) {
  if (const std::optional<FileLife> life = own_file_life(folder))
    folders_.push_back({folder, *life});
}

void RunCreations::file_written(const std::filesystem::path& file, bool replaced) {
  const std::optional<FileLife> life = own_file_life(file);
  if (!life) return;
  // A file this run made and then wrote again is still its own, as the new file.
  if (const auto own = file_index_.find(file); own != file_index_.end()) {
    // Without the update, undo() would take the rewritten file for someone else's and leave it.
    files_[own->second].life = *life;
  } else if (!replaced) {
    // The index is the size before the push, so this line must come first.
    file_index_.emplace(file, files_.size());
    files_.push_back({file, *life});
  }
}

void RunCreations::write_failed(const std::filesystem::path& path, const std::error_code& error) {
  if (write_failure_ || !lies_within(path, install_folder_)) return;
  write_failure_ = FailedWrite{path, error};
}

bool RunCreations::stopped() const { return install_stop_requested(); }

Removed RunCreations::undo() const {
  Removed removed;
  std::for_each(files_.rbegin(), files_.rend(), [&](const Creation& file) {
    if (own_file_life(file.path) == file.life && remove_file(file.path)) ++removed.files;
  });
  std::for_each(folders_.rbegin(), folders_.rend(), [&](const Creation& folder) {
    if (own_file_life(folder.path) == folder.life && remove_empty_folder(folder.path))
      ++removed.folders;
  });
  return removed;
}
