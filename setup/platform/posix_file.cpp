#include "setup/platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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

std::optional<UniqueFd> create_for_writing(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::nullopt;
  return UniqueFd(fd);
}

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
    if (position < offset || position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    const ssize_t got =
        pread(fd.get(), out.data() + done, out.size() - done, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::size_t> read_some(const UniqueFd& fd, std::span<std::uint8_t> out) {
  for (;;) {
    const ssize_t got = read(fd.get(), out.data(), out.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
  }
}

bool write_all(const UniqueFd& fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd.get(), data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::error_code write_file_atomically(const std::filesystem::path& path,
                                      std::span<const std::uint8_t> data, FileMode mode) {
  std::string pattern = path.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int raw = mkostemp(name.data(), O_CLOEXEC);
  if (raw < 0) return {errno, std::generic_category()};
  const UniqueFd fd(raw);
  const mode_t permissions = mode == FileMode::executable ? 0755 : 0644;
  std::error_code error;
  errno = 0;
  if (fchmod(fd.get(), permissions) != 0) {
    error = {errno, std::generic_category()};
  } else if (!write_all(fd, data)) {
    error = errno != 0 ? std::error_code(errno, std::generic_category())
                       : std::make_error_code(std::errc::io_error);
  } else if (rename(name.data(), path.c_str()) != 0) {
    error = {errno, std::generic_category()};
  }
  if (error) unlink(name.data());
  return error;
}
