// Makes a fresh temporary folder the working folder for the object's
// lifetime, for code that writes files into the working folder.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/temporary_folder.h"

class TemporaryWorkingFolder {
 public:
  explicit TemporaryWorkingFolder(const std::string& prefix)
      : previous_(std::filesystem::current_path()), folder_(prefix) {
    std::filesystem::current_path(folder_.path());
  }
  // The working folder is back before the folder is removed.
  ~TemporaryWorkingFolder() { std::filesystem::current_path(previous_); }
  TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
  TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  std::filesystem::path previous_;
  TemporaryFolder folder_;
};
