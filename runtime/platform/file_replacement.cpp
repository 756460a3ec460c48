#include "runtime/platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/platform/file_placement.h"

bool replace_file(const std::string& path, std::string_view text) {
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  // Replacing the file must not get round its permissions: a file we may not
  // write, or one that is read-only for everyone, stays as it is.
  if (exists && (access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)) return false;
  const mode_t mode = exists ? existing.st_mode & 07777 : 0644;
  std::string temporary = path + ".tmp-XXXXXX";
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       fchmod(descriptor, mode) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && closed && put_file_in_place(temporary, path)) return true;
  unlink(temporary.c_str());
  return false;
}
