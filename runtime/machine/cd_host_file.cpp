/*
 * Wraps one POSIX descriptor that the object owns, with -1 standing for no open file. A move hands
 * the descriptor over and leaves -1 behind, so it is closed once. Reads carry their own offset and
 * do not depend on a file position.
 */
#include "runtime/machine/cd_host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

CdHostFile::CdHostFile(CdHostFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

CdHostFile& CdHostFile::operator=(CdHostFile&& other) noexcept {
  // Without this test a move onto itself would close the file it is meant to keep.
  if (this != &other) {
    close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

bool CdHostFile::open(const std::string& path) {
  close();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info {};
  // Opening a directory for reading can succeed, so the type is checked on the descriptor itself.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  descriptor_ = descriptor;
  return true;
}

void CdHostFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::size_t CdHostFile::read_at(std::uint64_t offset, void* destination, std::size_t count) const {
  auto* bytes = static_cast<std::uint8_t*>(destination);
  std::size_t done = 0;
  while (done < count && descriptor_ >= 0) {
    const ssize_t got =
        pread(descriptor_, bytes + done, count - done, static_cast<off_t>(offset + done));
    // A read interrupted by a signal is tried again; end of file (0) or another error ends the
    // loop with a short count.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}
