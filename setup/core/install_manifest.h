// The manifest of an installation: every folder and file it creates in the
// install folder, appended to the folder's uninstall record line by line as
// they appear, so that an installation that stops half way is recorded as far
// as it went.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "setup/core/creation_record.h"
#include "setup/core/uninstall_entry.h"
#include "setup/platform/posix_file.h"

class InstallManifest final : public CreationRecorder {
 public:
  // Writes the install folder's record afresh, in place of the one found for
  // it before (`earlier`): the entry's values, then the manifest of earlier
  // installations there. A record without a manifest came from a setup that
  // kept none: the folders of the game's tree then count as the
  // installation's. Nothing (logged) when the record cannot be written.
  static std::unique_ptr<InstallManifest> begin(const std::filesystem::path& install_folder,
                                                std::uint64_t disc_bytes,
                                                const std::optional<UninstallEntry>& earlier);

  // Records paths inside the install folder; others are not the installation's.
  void folder_created(const std::filesystem::path& folder) override;
  void file_written(const std::filesystem::path& file, bool replaced) override;

 private:
  InstallManifest(std::filesystem::path install_folder, std::filesystem::path record, UniqueFd fd)
      : install_folder_(std::move(install_folder)),
        record_(std::move(record)),
        fd_(std::move(fd)) {}

  void append(const char* key, const std::filesystem::path& path);

  std::filesystem::path install_folder_;
  std::filesystem::path record_;
  UniqueFd fd_;  // The record, open for appending.
  std::set<std::pair<std::string, std::string>> recorded_;
  bool failed_ = false;
};
