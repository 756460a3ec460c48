/*
 * Copies an open file into an anonymous memory file piece by piece, reading by offset so that the
 * source descriptor's own position neither matters nor moves.
 */
#include "runtime/platform/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

bool write_whole(int descriptor, const char* bytes, std::size_t count) {
  while (count != 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // write may take fewer bytes than asked: when 4096 of 65536 go out, the loop carries on with
    // the other 61440.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool copy_bytes(int from, int to) {
  std::array<char, kPieceBytes> piece{};
  for (off_t at = 0;;) {
    const ssize_t got = pread(from, piece.data(), piece.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_whole(to, piece.data(), static_cast<std::size_t>(got))) return false;
    at += got;
  }
}

}  // namespace

int copy_into_memory_file(int descriptor) {
  const int copy = memfd_create("merix-file-copy", MFD_CLOEXEC);
  if (copy < 0) return -1;
  // The writes leave the copy's position at its end, hence the seek back.
  if (!copy_bytes(descriptor, copy) || lseek(copy, 0, SEEK_SET) != 0) {
    close(copy);
    return -1;
  }
  return copy;
}
