// Makes a fresh temporary folder the working folder for the object's
// lifetime, for code that writes files into the working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TemporaryWorkingFolder {
 public:
  explicit TemporaryWorkingFolder(const std::string& prefix)
      : previous_(std::filesystem::current_path()),
        folder_(std::filesystem::path(::testing::TempDir()) /
                (prefix + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  ~TemporaryWorkingFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
  TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};
