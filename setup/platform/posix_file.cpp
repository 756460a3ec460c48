/*
 * Wraps POSIX file calls so that descriptors close themselves and failures come back as values.
 * The open functions hand out a UniqueFd, which the read, write and size functions borrow.
 * ReplacingFile builds on these: create makes a temporary file beside the target, write fills it
 * through write_all, and commit closes it and puts it in place. Without a successful commit, the
 * destructor deletes the temporary file.
 */
#include "setup/platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "runtime/platform/file_placement.h"

namespace {

// Must be called before another system call can change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

// mkostemp puts six letters or digits in place of the X's.
constexpr std::string_view kTemporaryNamePrefix = ".setup-";
constexpr std::string_view kTemporaryNameTemplate = "XXXXXX";

}  // namespace

// The old descriptor is closed first, and release leaves the other object with -1, so a descriptor
// has one owner at a time.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::optional<UniqueFd> open_for_reading(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return UniqueFd(fd);
}

std::optional<UniqueFd> open_for_appending(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return UniqueFd(fd);
}

// For a block device this moves the descriptor's position to the end; read_exact_at does not
// depend on that position, read_some does.
std::optional<std::uint64_t> file_size(const UniqueFd& fd) {
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return std::nullopt;
  if (S_ISREG(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
  if (!S_ISBLK(info.st_mode)) return std::nullopt;
  // Block devices report no size through stat; their end does.
  const off_t end = lseek(fd.get(), 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return static_cast<std::uint64_t>(end);
}

bool read_exact_at(const UniqueFd& fd, std::span<std::uint8_t> out, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t position = offset + done;
    // The first test catches a sum that wrapped past 64 bits, the second an offset too large for
    // the signed off_t.
    if (position < offset || position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    const ssize_t got =
        pread(fd.get(), out.data() + done, out.size() - done, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// An empty buffer also gives 0, so 0 means the end of the file only for a buffer with room.
std::optional<std::size_t> read_some(const UniqueFd& fd, std::span<std::uint8_t> out) {
  for (;;) {
    const ssize_t got = read(fd.get(), out.data(), out.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
  }
}

std::error_code write_all(const UniqueFd& fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd.get(), data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return last_error();
    // Retrying a write that makes no progress could loop forever.
    if (put == 0) return std::make_error_code(std::errc::io_error);
    done += static_cast<std::size_t>(put);
  }
  return {};
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileLife> own_file_life(const std::filesystem::path& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0)
    return std::nullopt;
  FileLife life{{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino}};
  // The kernel leaves this bit clear when it has no birth time to give.
  if ((info.stx_mask & STATX_BTIME) != 0) {
    life.born_seconds = info.stx_btime.tv_sec;
    life.born_nanoseconds = info.stx_btime.tv_nsec;
  }
  return life;
}

std::optional<FileIdentity> file_identity(const UniqueFd& fd) {
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// ".setup-a1B2c3" matches; ".setup-a1B2" is too short and ".setup-a1B2c_" holds a wrong character.
bool is_replacing_file_temporary_name(std::string_view name) {
  if (!name.starts_with(kTemporaryNamePrefix)) return false;
  const std::string_view made = name.substr(kTemporaryNamePrefix.size());
  return made.size() == kTemporaryNameTemplate.size() &&
         std::all_of(made.begin(), made.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<ReplacingFile> ReplacingFile::create(const std::filesystem::path& target,
                                                   FileMode mode, std::error_code& error) {
  // A short name of its own in the target's folder: the rename stays within
  // one file system, and a target name near the length limit still fits.
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string pattern =
      (folder / (std::string(kTemporaryNamePrefix) + std::string(kTemporaryNameTemplate))).string();
  // mkostemp writes the name it chose into pattern, which from here on names the real file.
  const int raw = mkostemp(pattern.data(), O_CLOEXEC);
  if (raw < 0) {
    error = last_error();
    return std::nullopt;
  }
  ReplacingFile file(UniqueFd(raw), pattern, target);
  // mkostemp creates the file with mode 0600; fchmod sets the final mode regardless of the umask.
  if (fchmod(raw, mode == FileMode::executable ? 0755 : 0644) != 0) {
    error = last_error();
    return std::nullopt;
  }
  error.clear();
  return file;
}

// The source's temporary name is emptied, or its destructor would delete the file that this object
// now owns.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)) {}

ReplacingFile::~ReplacingFile() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

std::error_code ReplacingFile::commit() {
  // Closing reports the errors of writes the file system delayed.
  if (close(fd_.release()) != 0) return last_error();
  // Clears an older error, so that commit reports only what the placing set, or io_error when it
  // set nothing.
  errno = 0;
  if (!put_file_in_place(temporary_, target_))
    return errno != 0 ? last_error() : std::make_error_code(std::errc::io_error);
  // An empty name tells the destructor to delete nothing; after a failure above, the name is still
  // set and the temporary file is removed.
  temporary_.clear();
  return {};
}
