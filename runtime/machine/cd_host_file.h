// A host file of the virtual CD or of the CD audio tracks: open for reading
// and read at byte offsets that the caller computes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CdHostFile {
 public:
  CdHostFile() = default;
  ~CdHostFile() { close(); }
  CdHostFile(CdHostFile&& other) noexcept;
  CdHostFile& operator=(CdHostFile&& other) noexcept;
  CdHostFile(const CdHostFile&) = delete;
  CdHostFile& operator=(const CdHostFile&) = delete;

  // Closes the file open before, then opens `path` for sequential reading.
  // False when the host refuses or the path names no regular file.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return descriptor_ >= 0; }

  // Reads up to `count` bytes at `offset`, repeating until all are read, the
  // file ends or the host fails; gives the count read.
  std::size_t read_at(std::uint64_t offset, void* destination, std::size_t count) const;

 private:
  int descriptor_ = -1;
};
