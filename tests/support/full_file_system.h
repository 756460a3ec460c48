// A small file system in memory mounted over a folder for the object's
// lifetime, which a test fills to its last byte so that writes in it fail as
// on a full disk. Mounting needs the right to mount (root); where it is
// refused, `mounted()` is false and the test has nothing to run on.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

class FullFileSystem {
 public:
  explicit FullFileSystem(std::filesystem::path folder) : folder_(std::move(folder)) {
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~FullFileSystem() {
    if (mounted_ && umount(folder_.c_str()) != 0) umount2(folder_.c_str(), MNT_DETACH);
  }
  FullFileSystem(const FullFileSystem&) = delete;
  FullFileSystem& operator=(const FullFileSystem&) = delete;

  bool mounted() const { return mounted_; }

  // Writes the file `name` in the folder until no byte more fits; false when
  // it cannot be made.
  bool fill(const std::string& name) const {
    const int file = open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const std::vector<char> page(4096, 'f');
    while (write(file, page.data(), page.size()) > 0) {
    }
    while (write(file, page.data(), 1) > 0) {
    }
    return close(file) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};
