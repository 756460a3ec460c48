// int 21h 41h (delete), 43h (attributes) and 56h (rename): files named by a
// DOS path. Only C: is written, a read-only file is not deleted, and a rename
// never replaces a file. Beside them the host step that does replace one,
// flushed to the disc on either side of its rename.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_attributes.h"
#include "runtime/machine/dos_host_steps.h"
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/platform/file_placement.h"

void dos_delete_file() {
  const DosHostPath mapped = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), false);
  switch (mapped.place) {
    case DosPathPlace::too_long: return dos_fail(DosError::path_not_found);
    case DosPathPlace::bad_drive:
    case DosPathPlace::not_mapped: return dos_fail(DosError::file_not_found);
    case DosPathPlace::cd: return dos_fail(DosError::access_denied);
    case DosPathPlace::hard_disk: break;
  }
  struct stat info {};
  if (lstat(mapped.host.c_str(), &info) != 0 || host_file_is_read_only(info.st_mode) ||
      unlink(mapped.host.c_str()) != 0)
    dos_fail(DosError::access_denied);
}

// Setting attributes is accepted and changes nothing.
void dos_file_attributes() {
  const DosHostPath mapped = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), true);
  if (mapped.place == DosPathPlace::too_long) return dos_fail(DosError::path_not_found);
  if (mapped.place != DosPathPlace::hard_disk && mapped.place != DosPathPlace::cd)
    return dos_fail(DosError::file_not_found);
  if ((g_cpu.eax & 0xFF) != 0) return;
  struct stat info {};
  if (stat(mapped.host.c_str(), &info) != 0) return dos_fail(DosError::file_not_found);
  set_low_word(g_cpu.ecx, dos_attributes_of(info.st_mode, mapped.place == DosPathPlace::cd));
}

// A new name that exists in any case counts as taken.
void dos_rename() {
  const DosHostPath from = rt_dos_host_path(rt_read_guest_path_at_ds_edx(), false);
  const DosHostPath to = rt_dos_host_path(rt_read_guest_path(rt_es_linear(g_cpu.edi)), false);
  if (from.place == DosPathPlace::too_long || to.place == DosPathPlace::too_long)
    return dos_fail(DosError::path_not_found);
  struct stat existing {};
  if (from.place != DosPathPlace::hard_disk || to.place != DosPathPlace::hard_disk ||
      lstat(to.host.c_str(), &existing) == 0 || std::rename(from.host.c_str(), to.host.c_str()) != 0)
    dos_fail(DosError::access_denied);
}

bool rt_dos_replace_file(std::string_view from, std::string_view to) {
  const DosHostPath source = rt_dos_host_path(from, false);
  const DosHostPath target = rt_dos_host_path(to, false);
  if (source.place != DosPathPlace::hard_disk || target.place != DosPathPlace::hard_disk)
    return false;
  struct stat existing {};
  if (lstat(target.host.c_str(), &existing) == 0 &&
      (S_ISDIR(existing.st_mode) || host_file_is_read_only(existing.st_mode)))
    return false;
  return put_file_in_place(source.host, target.host);
}
