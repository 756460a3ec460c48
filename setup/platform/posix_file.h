// Thin RAII layer over POSIX file descriptors: whole reads at an offset,
// sizes that also work for block devices, file identities, and files that
// replace their target only once complete.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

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

// Opens an existing file for writing at its end.
std::optional<UniqueFd> open_for_appending(const std::filesystem::path& path);

// Size in bytes of an open regular file or block device; nothing for anything else.
std::optional<std::uint64_t> file_size(const UniqueFd& fd);

// Reads exactly out.size() bytes at the offset; false on error or end of file.
bool read_exact_at(const UniqueFd& fd, std::span<std::uint8_t> out, std::uint64_t offset);

// Reads up to out.size() bytes from the current position; the count read, 0 at
// the end of the file, or nothing on error.
std::optional<std::size_t> read_some(const UniqueFd& fd, std::span<std::uint8_t> out);

// Writes every byte; the system's error otherwise.
std::error_code write_all(const UniqueFd& fd, std::span<const std::uint8_t> data);

// What makes a file the same file under any of its names: its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of what the path names, links followed; nothing when it names nothing.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);
std::optional<FileIdentity> file_identity(const UniqueFd& fd);
// A file as one file, through its whole life: its identity and, where the
// file system keeps it, its birth time, so that a file made later under the
// inode that a removed one freed is another file.
struct FileLife {
  FileIdentity identity;
  std::int64_t born_seconds = 0;  // Both 0 where the file system keeps no birth time.
  std::uint32_t born_nanoseconds = 0;
  auto operator<=>(const FileLife&) const = default;
};

// The life of the path's own entry (a link's, not what it names).
std::optional<FileLife> own_file_life(const std::filesystem::path& path);

enum class FileMode { regular, executable };

// True for the name a ReplacingFile writes under until its commit: one that
// an interrupted setup may have left behind.
bool is_replacing_file_temporary_name(std::string_view name);

// A file written under a temporary name in its target's folder and renamed
// over the target only by commit(), so the target is either the old file or
// the complete new one, never a partial one, also after a power cut: the new
// file's bytes reach the disc before the rename and the folder's entry after. Dropped without commit(), the
// temporary file is removed and the target stays as it was.
class ReplacingFile {
 public:
  static std::optional<ReplacingFile> create(const std::filesystem::path& target, FileMode mode,
                                             std::error_code& error);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Appends every byte; the system's error otherwise.
  std::error_code write(std::span<const std::uint8_t> data) { return write_all(fd_, data); }

  // Puts the file in place of the target.
  std::error_code commit();

 private:
  ReplacingFile(UniqueFd fd, std::filesystem::path temporary, std::filesystem::path target)
      : fd_(std::move(fd)), temporary_(std::move(temporary)), target_(std::move(target)) {}

  UniqueFd fd_;
  std::filesystem::path temporary_;  // Empty once committed or moved from.
  std::filesystem::path target_;
};
