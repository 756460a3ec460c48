#include "setup/core/run_creations.h"

#include <algorithm>

#include "setup/core/file_util.h"

void RunCreations::folder_created(const std::filesystem::path& folder) {
  folders_.push_back(folder);
}

void RunCreations::file_written(const std::filesystem::path& file, bool replaced) {
  // A file this run made and then wrote again is still its own.
  if (!replaced) files_.push_back(file);
}

void RunCreations::write_failed(const std::filesystem::path& path, const std::error_code& error) {
  if (write_failure_ || !lies_within(path, install_folder_)) return;
  write_failure_ = FailedWrite{path, error};
}

void RunCreations::undo() const {
  std::for_each(files_.rbegin(), files_.rend(),
                [](const std::filesystem::path& file) { remove_file(file); });
  std::for_each(folders_.rbegin(), folders_.rend(),
                [](const std::filesystem::path& folder) { remove_empty_folder(folder); });
}
