// int 21h 39h, 3Ah and 3Bh (make, remove and change directory) and 47h (the
// current directory of a drive). Only C: is written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"

namespace {

// A path with the place not_mapped passes too, so callers that touch the host still test the place
// themselves.
bool normalised(const DosHostPath& mapped) {
  return mapped.place != DosPathPlace::bad_drive && mapped.place != DosPathPlace::too_long;
}

// A path that stat cannot reach counts as no folder, while a symbolic link to a folder counts as
// one.
bool is_host_folder(const std::string& host) {
  struct stat info {};
  return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void dos_make_directory() {
  const DosHostPath mapped = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), false);
  if (!normalised(mapped)) return dos_fail(DosError::path_not_found);
  if (mapped.place != DosPathPlace::hard_disk) return dos_fail(DosError::access_denied);
  if (mkdir(mapped.host.c_str(), 0777) != 0 && errno != EEXIST)
    dos_fail(DosError::access_denied);
}

void dos_remove_directory() {
  const DosHostPath mapped = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), true);
  if (!normalised(mapped)) return dos_fail(DosError::path_not_found);
  if (mapped.place != DosPathPlace::hard_disk) return dos_fail(DosError::access_denied);
  // The host removes only an empty folder, so one that still has entries is refused here.
  if (rmdir(mapped.host.c_str()) != 0) dos_fail(DosError::access_denied);
}

// The directory must exist as a folder on C: as on D:, so the current
// directory never names something that is not there.
void dos_change_directory() {
  const std::string guest = rt_read_guest_path_at_ds_edx();
  const DosHostPath mapped = rt_dos_host_path(guest, true);
  const bool mapped_to_folder = (mapped.place == DosPathPlace::hard_disk ||
                                 mapped.place == DosPathPlace::cd) &&
                                is_host_folder(mapped.host);
  if (!mapped_to_folder) {
    if (normalised(mapped)) rt_log_printf("dos: chdir '%s' -> not found\n", guest.c_str());
    return dos_fail(DosError::path_not_found);
  }
  // The length is tested before the assignment, so a refused change leaves the drive's old
  // directory standing. Only the named drive's directory changes; the current drive stays as it
  // is.
  const std::string_view directory = mapped.dos.without_drive();
  if (directory.size() > kDosDirectoryMax) return dos_fail(DosError::path_not_found);
  g_dos.current_directory[mapped.dos.drive] = directory;
}

void dos_current_directory() {
  // DL holds 0 for the current drive or 1 to 26 for A: to Z:, so 3 reads index 2, which is C:.
  const unsigned asked = g_cpu.edx & 0xFF;
  if (asked > kDosDriveCount) return dos_fail(DosError::invalid_drive);
  const unsigned drive = asked == 0 ? g_dos.current_drive : asked - 1;
  std::string_view directory = g_dos.current_directory[drive];
  // The answer goes out without its leading backslash: \GAME\SAVE becomes GAME\SAVE, and the root
  // becomes an empty string.
  if (!directory.empty() && directory.front() == '\\') directory.remove_prefix(1);
  const std::string answer(directory);
  // The one byte beyond the size is the closing NUL, so the root writes a single zero byte.
  guest_copy_in(rt_ds_linear(g_cpu.esi), answer.c_str(), answer.size() + 1);
}
