// What one run of the installer created, so that a run that cannot finish
// removes it again, and the first write in the install folder that failed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "setup/core/creation_record.h"
#include "setup/platform/posix_file.h"

struct FailedWrite {
  std::filesystem::path path;
  std::error_code error;
};

// What an undo removed.
struct Removed {
  int files = 0;
  int folders = 0;
};

class RunCreations final : public CreationRecorder {
 public:
  explicit RunCreations(std::filesystem::path install_folder)
      : install_folder_(std::move(install_folder)) {}

  void folder_created(const std::filesystem::path& folder) override;
  void file_written(const std::filesystem::path& file, bool replaced) override;
  void write_failed(const std::filesystem::path& path, const std::error_code& error) override;
  // Once the installation is asked to stop.
  bool stopped() const override;

  // The first folder or file in the install folder that could not be made or written.
  const std::optional<FailedWrite>& write_failure() const { return write_failure_; }

  // Removes the files this run created, newest first, then the folders it
  // created, once they are empty: each only while it is the very file or
  // folder the run made, not another one that took its name since. What was there before the
  // run stays, files it replaced included, and so does whatever someone else
  // put in its folders.
  Removed undo() const;

 private:
  struct Creation {
    std::filesystem::path path;
    FileLife life;
  };

  std::filesystem::path install_folder_;
  std::vector<Creation> folders_;
  std::vector<Creation> files_;
  std::map<std::filesystem::path, std::size_t> file_index_;  // Where each file is in files_.
  std::optional<FailedWrite> write_failure_;
};
