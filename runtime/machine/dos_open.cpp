// int 21h 3Ch (create) and 3Dh (open): a DOS path becomes a host file in the
// lowest free DOS handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_attributes.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

namespace {

constexpr int kBacktracedOpens = 40;

// A missing file in an existing folder is "file not found"; a missing or
// non-folder step on the way is "path not found".
DosError dos_error_of_failed_open(int host_error, const std::string& host) {
  if (host_error == ENOTDIR) return DosError::path_not_found;
  if (host_error != ENOENT) return DosError::access_denied;
  struct stat folder {};
  const std::string parent = std::filesystem::path(host).parent_path().string();
  const bool folder_exists = stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
  return folder_exists ? DosError::file_not_found : DosError::path_not_found;
}

// Create truncates, but only once the file is known to be writable to DOS.
int host_open_flags(bool create, bool on_cd, unsigned access) {
  if (on_cd) return O_RDONLY;
  if (create) return O_RDWR | O_CREAT;
  if (access == 0) return O_RDONLY;
  return access == 1 ? O_WRONLY : O_RDWR;
}

// A folder is no file to DOS, and a read-only file is not opened for writing
// nor emptied: both are refused as DOS refuses them.
int open_host_file(const std::string& host, int flags, bool create) {
  const int file = open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (file < 0) return -1;
  struct stat info {};
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  if (fstat(file, &info) != 0 || S_ISDIR(info.st_mode) ||
      (writes && host_file_is_read_only(info.st_mode)) ||
      (create && ftruncate(file, 0) != 0)) {
    close(file);
    errno = EACCES;
    return -1;
  }
  return file;
}

void log_open_backtrace() {
  static int opens = 0;
  if (env_is_set("MX_BT") && opens < kBacktracedOpens) {
    ++opens;
    rt_log_backtrace("open");
  }
}

}  // namespace

void rt_dos_open(bool create) {
  const std::string guest = rt_read_guest_path_at_ds_edx();
  const DosHostPath mapped = rt_dos_host_path(guest, !create);
  const bool on_cd = mapped.place == DosPathPlace::cd;
  if (mapped.place == DosPathPlace::too_long) {
    rt_log_printf("dos: open '%s' failed (%d)\n", guest.c_str(), static_cast<int>(DosError::path_not_found));
    return dos_fail(DosError::path_not_found);
  }
  if (mapped.place != DosPathPlace::hard_disk && !on_cd) {
    rt_log_printf("dos: open '%s' -> not found\n", guest.c_str());
    return dos_fail(DosError::file_not_found);
  }
  if (on_cd && create) return dos_fail(DosError::access_denied);

  const int file =
      open_host_file(mapped.host, host_open_flags(create, on_cd, g_cpu.eax & 3), create);
  if (file < 0) {
    const DosError error = dos_error_of_failed_open(errno, mapped.host);
    rt_log_printf("dos: open '%s' failed (%d)\n", guest.c_str(), static_cast<int>(error));
    return dos_fail(error);
  }
  const int handle = dos_place_host_file(file);
  if (handle < 0) {
    close(file);
    return dos_fail(DosError::too_many_open_files);
  }
  rt_log_printf("dos: open '%s' -> %d\n", guest.c_str(), handle);
  log_open_backtrace();
  g_cpu.eax = static_cast<std::uint32_t>(handle);
}
