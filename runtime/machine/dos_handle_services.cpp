#include "runtime/machine/dos_handle_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_console_services.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_file_time.h"
#include "runtime/machine/dos_host_steps.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/guest_address_space.h"
#include "runtime/platform/memory_file.h"

namespace {

constexpr std::uint16_t kStandardInput = 0;
constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kStandardError = 2;

constexpr std::uint16_t kCharacterDeviceInformation = 0x80D3;
constexpr std::uint16_t kFileDeviceInformation = 0x0002;
constexpr std::uint16_t kNotRemovable = 1;
constexpr std::uint16_t kLocalDrive = 0;

std::uint16_t handle_argument() { return low_word(g_cpu.ebx); }
std::uint8_t subfunction_argument() { return low_byte(g_cpu.eax); }

bool is_standard_handle(std::uint16_t handle) { return handle < kDosFirstFileHandle; }

// The host file behind a DOS handle; for a handle past the table or an empty
// slot (the standard handles among them) it answers error 6 and gives -1.
int host_file_or_fail(std::uint16_t handle) {
  const int file = handle < kDosHandleCount ? g_dos.host_files[handle] : -1;
  if (file < 0) dos_fail(DosError::invalid_handle);
  return file;
}

// The count cut to the bytes between the file position and the file's end,
// as far as the host reports both.
std::uint32_t limit_to_file_end(int file, std::uint32_t count) {
  struct stat info {};
  const off_t position = lseek(file, 0, SEEK_CUR);
  if (position < 0 || fstat(file, &info) != 0) return count;
  const off_t remaining = info.st_size > position ? info.st_size - position : 0;
  return static_cast<std::uint32_t>(std::min<off_t>(count, remaining));
}

enum class Direction { into_guest, out_of_guest };

// Moves `count` bytes between a host file and guest memory, repeating the host
// call until all have moved or the file ends. Gives the count moved, or
// nothing after answering error 5 (a range past the end of guest memory, or a
// host failure before any byte moved).
std::optional<std::uint32_t> transfer(int file, std::uint32_t buffer, std::uint32_t count,
                                      Direction direction) {
  if (!guest_range_ready_for_io(buffer, count)) {
    dos_fail(DosError::access_denied);
    return std::nullopt;
  }
  std::uint32_t done = 0;
  while (done < count) {
    std::uint8_t* const at = guest_ptr(buffer + done);
    const ssize_t moved = direction == Direction::into_guest ? ::read(file, at, count - done)
                                                             : ::write(file, at, count - done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && done == 0) {
      dos_fail(DosError::access_denied);
      return std::nullopt;
    }
    if (moved <= 0) break;
    done += static_cast<std::uint32_t>(moved);
  }
  return done;
}

// A write of nothing cuts the file at its position.
void truncate_at_position(int file) {
  const off_t position = lseek(file, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file, position) != 0) {
    dos_fail(DosError::access_denied);
    return;
  }
  g_cpu.eax = 0;
}

void answer_device_information() {
  const std::uint16_t handle = handle_argument();
  if (is_standard_handle(handle)) {
    set_low_word(g_cpu.edx, kCharacterDeviceInformation);
  } else if (host_file_or_fail(handle) >= 0) {
    set_low_word(g_cpu.edx, kFileDeviceInformation);
  }
}

}  // namespace

void dos_close() {
  const std::uint16_t handle = handle_argument();
  if (is_standard_handle(handle)) return;
  const int file = host_file_or_fail(handle);
  if (file < 0) return;
  close(file);
  g_dos.host_files[handle] = -1;
}

// The keyboard is never read as a file: handle 0 gives nothing at once.
void dos_read() {
  const std::uint16_t handle = handle_argument();
  if (handle == kStandardInput) {
    g_cpu.eax = 0;
    return;
  }
  const int file = host_file_or_fail(handle);
  if (file < 0) return;
  const std::uint32_t count = limit_to_file_end(file, g_cpu.ecx);
  const std::uint32_t buffer = rt_ds_linear(g_cpu.edx);
  const std::optional<std::uint32_t> read = transfer(file, buffer, count, Direction::into_guest);
  if (!read) return;
  if (env_is_set("MX_IOLOG"))
    rt_log_printf("dos: read h%u %u bytes -> %u at %08x\n", handle, count, *read, buffer);
  g_cpu.eax = *read;
}

// Standard output and standard error end in the log.
void dos_write() {
  const std::uint16_t handle = handle_argument();
  const std::uint32_t count = g_cpu.ecx;
  const std::uint32_t buffer = rt_ds_linear(g_cpu.edx);
  if (handle == kStandardOutput || handle == kStandardError) {
    if (!guest_range_ready_for_io(buffer, count)) {
      dos_fail(DosError::access_denied);
      return;
    }
    dos_log_guest_text(buffer, count);
    g_cpu.eax = count;
    return;
  }
  const int file = host_file_or_fail(handle);
  if (file < 0) return;
  if (count == 0) {
    truncate_at_position(file);
    return;
  }
  if (const auto written = transfer(file, buffer, count, Direction::out_of_guest))
    g_cpu.eax = *written;
}

// CX:DX is a signed distance; AL 0 counts from the start, 1 from the current
// position, anything else from the end.
void dos_move_file_pointer() {
  const int file = host_file_or_fail(handle_argument());
  if (file < 0) return;
  const auto distance =
      static_cast<std::int32_t>((g_cpu.ecx & 0xFFFF) << 16 | (g_cpu.edx & 0xFFFF));
  const std::uint8_t origin = subfunction_argument();
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(file, distance, whence);
  if (position < 0) {
    dos_fail(DosError::seek_error);
    return;
  }
  g_cpu.eax = static_cast<std::uint32_t>(position) & 0xFFFF;
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(position >> 16));
}

void dos_ioctl() {
  switch (subfunction_argument()) {
    case 0x00:
      answer_device_information();
      break;
    case 0x08:
      set_low_word(g_cpu.eax, kNotRemovable);
      break;
    case 0x09:
      set_low_word(g_cpu.edx, kLocalDrive);
      break;
    case 0x0E:  // logical drive map: one letter per drive
      set_low_byte(g_cpu.eax, 0);
      break;
    default:
      rt_log_printf("dos: ioctl %02x\n", subfunction_argument());
      break;
  }
}

// The copy shares the file position with the original, as DOS handles do.
void dos_duplicate_handle() {
  const int file = host_file_or_fail(handle_argument());
  if (file < 0) return;
  const int copy = dup(file);
  const int handle = copy < 0 ? -1 : dos_place_host_file(copy);
  if (handle < 0) {
    if (copy >= 0) close(copy);
    dos_fail(DosError::too_many_open_files);
    return;
  }
  g_cpu.eax = static_cast<std::uint32_t>(handle);
}

int rt_dos_open_memory_copy(unsigned handle) {
  if (handle < kDosFirstFileHandle || handle >= kDosHandleCount) return -1;
  const int file = g_dos.host_files[handle];
  const int copy = file < 0 ? -1 : copy_into_memory_file(file);
  const int copy_handle = copy < 0 ? -1 : dos_place_host_file(copy);
  if (copy_handle < 0 && copy >= 0) close(copy);
  return copy_handle;
}

// AL 0 reads the last-write stamp; setting it is accepted and does nothing.
void dos_file_date_and_time() {
  const int file = host_file_or_fail(handle_argument());
  if (file < 0 || subfunction_argument() != 0) return;
  struct stat info {};
  if (fstat(file, &info) != 0) {
    dos_fail(DosError::access_denied);
    return;
  }
  const DosFileTime stamp = dos_file_time(info.st_mtime);
  set_low_word(g_cpu.ecx, stamp.time);
  set_low_word(g_cpu.edx, stamp.date);
}
