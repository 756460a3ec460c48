/*
 * Walks a folder tree either to add up the sizes of its regular files or to copy them. Both walks
 * recurse from depth 0 and pass subfolders through one set of folder identities, kept for a single
 * call, so a folder that turns up again under another name is not walked twice. The top folder has
 * to be entered before the walk starts, which the two public functions see to.
 */
#include "setup/core/folder_tree.h"

#include <set>
#include <system_error>

#include "setup/core/file_util.h"
#include "setup/core/iso9660.h"
#include "setup/core/setup_log.h"

namespace {

class FolderWalk {
 public:
  std::uint64_t total(const std::filesystem::path& folder, int depth);
  bool copy(const std::filesystem::path& source, const std::filesystem::path& destination,
            Progress* progress, int depth);
  // Marks a folder as entered, so the walk never goes into it; false when it
  // was entered before (or cannot be examined).
  bool enter(const std::filesystem::path& folder);

 private:
  std::set<FileIdentity> entered_;
};

bool FolderWalk::enter(const std::filesystem::path& folder) {
  const std::optional<FileIdentity> identity = file_identity(folder);
  return identity && entered_.insert(*identity).second;
}

std::uint64_t FolderWalk::total(const std::filesystem::path& folder, int depth) {
  std::uint64_t sum = 0;
  for (const std::filesystem::directory_entry& entry : list_folder(folder)) {
    std::error_code error;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (error) continue;
    // The status is that of the entry itself, not of a link's target, so links match neither
    // branch and add nothing.
    if (std::filesystem::is_regular_file(status)) {
      sum += entry.file_size(error);
    } else if (std::filesystem::is_directory(status) && depth < kMaxTreeDepth &&
               enter(entry.path())) {
      sum += total(entry.path(), depth + 1);
    }
  }
  return sum;
}

bool FolderWalk::copy(const std::filesystem::path& source, const std::filesystem::path& destination,
                      Progress* progress, int depth) {
  // The destination is created before it is marked, since its identity is what gets recorded; when
  // it lies inside the source, the listing below may show it, and enter() then turns it away.
  make_dirs(destination);
  enter(destination);
  for (const std::filesystem::directory_entry& entry : list_folder(source)) {
    const std::filesystem::path target = destination / entry.path().filename();
    std::error_code error;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (std::filesystem::is_regular_file(status)) {
      // The first file that cannot be copied ends the whole walk; what was copied before it stays.
      if (!copy_file(entry.path(), target, progress)) return false;
    } else if (std::filesystem::is_directory(status)) {
      if (depth >= kMaxTreeDepth || !enter(entry.path())) continue;
      if (!copy(entry.path(), target, progress, depth + 1)) return false;
    } else {
      setup_log("skipped %s: not a file or folder", entry.path().c_str());
    }
  }
  return true;
}

}  // namespace

std::uint64_t dir_total(const std::filesystem::path& folder) {
  FolderWalk walk;
  walk.enter(folder);
  return walk.total(folder, 0);
}

bool dir_copy(const std::filesystem::path& source, const std::filesystem::path& destination,
              Progress* progress) {
  FolderWalk walk;
  walk.enter(source);
  return walk.copy(source, destination, progress, 0);
}
