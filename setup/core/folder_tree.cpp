#include "setup/core/folder_tree.h"

#include <sys/stat.h>

#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "setup/core/file_util.h"
#include "setup/core/iso9660.h"
#include "setup/core/setup_log.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

std::optional<FolderId> folder_id(const std::filesystem::path& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FolderId{info.st_dev, info.st_ino};
}

class FolderWalk {
 public:
  std::uint64_t total(const std::filesystem::path& folder, int depth);
  bool copy(const std::filesystem::path& source, const std::filesystem::path& destination,
            Progress* progress, int depth);
  // Marks a folder as entered, so the walk never goes into it; false when it
  // was entered before (or cannot be examined).
  bool enter(const std::filesystem::path& folder);

 private:
  std::set<FolderId> entered_;
};

bool FolderWalk::enter(const std::filesystem::path& folder) {
  const std::optional<FolderId> id = folder_id(folder);
  return id && entered_.insert(*id).second;
}

// The entries of a folder; empty when it cannot be listed.
std::vector<std::filesystem::directory_entry> list_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  const std::filesystem::directory_iterator end;
  for (; !error && it != end; it.increment(error)) entries.push_back(*it);
  return entries;
}

std::uint64_t FolderWalk::total(const std::filesystem::path& folder, int depth) {
  std::uint64_t sum = 0;
  for (const std::filesystem::directory_entry& entry : list_folder(folder)) {
    std::error_code error;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (error) continue;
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
  make_dirs(destination);
  enter(destination);
  for (const std::filesystem::directory_entry& entry : list_folder(source)) {
    const std::filesystem::path target = destination / entry.path().filename();
    std::error_code error;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (std::filesystem::is_regular_file(status)) {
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

void delete_entry(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    remove_file(path);
    return;
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  for (const std::filesystem::directory_entry& entry : list_folder(path))
    delete_entry(entry.path());
  remove_empty_folder(path);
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

bool delete_tree(const std::filesystem::path& folder) {
  delete_entry(folder);
  std::error_code error;
  return std::filesystem::symlink_status(folder, error).type() ==
         std::filesystem::file_type::not_found;
}
