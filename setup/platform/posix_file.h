// Thin RAII layer over POSIX file descriptors: whole reads and writes at an
// offset, sizes that also work for block devices, and atomic replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// Opens an existing file (or block device) for reading.
std::optional<UniqueFd> open_for_reading(const std::filesystem::path& path);

// Creates or truncates a regular file for writing (mode 0644). The last path
// component is never followed when it is a symbolic link.
std::optional<UniqueFd> create_for_writing(const std::filesystem::path& path);

// Size in bytes of an open regular file or block device; nothing for anything else.
std::optional<std::uint64_t> file_size(const UniqueFd& fd);

// Reads exactly out.size() bytes at the offset; false on error or end of file.
bool read_exact_at(const UniqueFd& fd, std::span<std::uint8_t> out, std::uint64_t offset);

// Reads up to out.size() bytes from the current position; the count read, 0 at
// the end of the file, or nothing on error.
std::optional<std::size_t> read_some(const UniqueFd& fd, std::span<std::uint8_t> out);

// Writes every byte; false on error or a short write.
bool write_all(const UniqueFd& fd, std::span<const std::uint8_t> data);

enum class FileMode { regular, executable };

// Writes a complete file beside the target and renames it over the target, so
// readers see either the old or the new file, never a partial one.
std::error_code write_file_atomically(const std::filesystem::path& path,
                                      std::span<const std::uint8_t> data, FileMode mode);
