/*
 * Carries out the library's file routines by loading registers for a DOS service and turning its
 * answer into a result or -1. Opening, appending and measuring a file take several services, and
 * these routines reach close, lseek and tell through game_call. A handle opened on the way to a
 * failure is closed before -1 is returned.
 */
#include "game/crt/files.h"

#include "game/binding/game_function.h"
#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dos_attributes.h"
#include "runtime/machine/dos_host_steps.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kCreate = 0x3C00;
constexpr std::uint32_t kOpen = 0x3D00;
constexpr std::uint32_t kClose = 0x3E00;
constexpr std::uint32_t kRead = 0x3F00;
constexpr std::uint32_t kWrite = 0x4000;
constexpr std::uint32_t kDelete = 0x4100;
constexpr std::uint32_t kSeek = 0x4200;
constexpr std::uint32_t kAttributes = 0x4300;
constexpr std::uint32_t kRename = 0x5600;
constexpr std::uint16_t kFileNotFound = 2;

// The count the service answers in EAX, or -1 when it failed.
std::int32_t dos_eax_or_fail(ServiceRegisters& registers) {
  if (!crt_dos_service(registers)) return -1;
  return static_cast<std::int32_t>(registers.eax);
}

// Opens (kOpen with the access) or creates (kCreate) the file at `path`: its
// handle, -kFileNotFound when there is no such file, or -1.
std::int32_t dos_file_handle(std::uint32_t function, std::uint32_t path) {
  ServiceRegisters registers{.eax = function, .edx = path};
  if (!crt_dos_service(registers)) {
    // A missing file gets its own negative value so that crt_open can create it, while other
    // errors stay -1. Handles are masked to 16 bits, so a valid one is never negative.
    return (registers.eax & 0xFFFF) == kFileNotFound ? -kFileNotFound : -1;
  }
  return static_cast<std::int32_t>(registers.eax & 0xFFFF);
}

// A DOS read of `count` bytes from `handle` into `buffer`.
ServiceRegisters dos_read_registers(std::uint32_t handle, std::uint32_t buffer,
                                    std::uint32_t count) {
  return {.eax = kRead, .ebx = handle, .ecx = count, .edx = buffer};
}

}  // namespace

// Tries to open an existing file first and creates one only when DOS reports it missing. Any other
// open error, such as a refused access, ends in -1 even with the create flag, so create never
// overwrites a file that could not be opened.
std::int32_t crt_open(std::uint32_t path, std::uint32_t flags) {
  const std::uint32_t access = flags & kOpenAccessMask;
  std::int32_t handle = dos_file_handle(kOpen | access, path);
  const bool missing = handle == -kFileNotFound;
  // A successful open proves the file exists, which create with exclusive must refuse; the handle
  // is closed so it does not leak.
  if (handle >= 0 && (flags & kOpenCreate) != 0 && (flags & kOpenExclusive) != 0) {
    game_call<GameFn::close>(handle);
    return -1;
  }
  if (missing && (flags & kOpenCreate) != 0) {
    handle = dos_file_handle(kCreate, path);
  } else if (handle >= 0 && (flags & kOpenTruncate) != 0 && access != 0) {
    // The DOS create call cuts an existing file to zero length, so truncation closes the file and
    // creates it again. With read access (0) the flag has no effect.
    game_call<GameFn::close>(handle);
    handle = dos_file_handle(kCreate, path);
  }
  if (handle < 0) return -1;
  // The move to the end happens once, here; crt_write itself writes at the current position.
  if ((flags & kOpenAppend) != 0 &&
      static_cast<std::int32_t>(game_call<GameFn::lseek>(handle, 0, kSeekEnd)) < 0) {
    game_call<GameFn::close>(handle);
    return -1;
  }
  return handle;
}

std::int32_t crt_close(std::uint32_t handle) {
  ServiceRegisters registers{.eax = kClose, .ebx = handle};
  return crt_dos_service(registers) ? 0 : -1;
}

std::int32_t crt_read(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count) {
  ServiceRegisters registers = dos_read_registers(handle, buffer, count);
  return dos_eax_or_fail(registers);
}

std::int32_t crt_write(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count) {
  if (count == 0) return 0;  // a DOS write of nothing would cut the file there
  ServiceRegisters registers{.eax = kWrite, .ebx = handle, .ecx = count, .edx = buffer};
  return dos_eax_or_fail(registers);
}

std::int32_t crt_lseek(std::uint32_t handle, std::int32_t offset, std::uint32_t origin) {
  // The origin is combined into the low byte of the function number, so only 0 to 2 may pass.
  if (origin > kSeekEnd) return -1;
  const auto distance = static_cast<std::uint32_t>(offset);
  // DOS takes the distance as two 16-bit halves in CX:DX; -2 travels as 0xFFFF and 0xFFFE.
  ServiceRegisters registers{.eax = kSeek | origin, .ebx = handle, .ecx = distance >> 16,
                             .edx = distance & 0xFFFF};
  if (!crt_dos_service(registers)) return -1;
  // The new position comes back in DX:AX: 1 and 0x86A0 make 100000.
  return static_cast<std::int32_t>((registers.edx & 0xFFFF) << 16 | (registers.eax & 0xFFFF));
}

std::int32_t crt_tell(std::uint32_t handle) {
  return static_cast<std::int32_t>(game_call<GameFn::lseek>(handle, 0, kSeekCurrent));
}

// Measures by seeking to the end, then puts the position back. The saved position is needed first,
// so a failing tell stops before anything moves; the restoring seek runs even if the seek to the
// end failed.
std::int32_t crt_filelength(std::uint32_t handle) {
  const auto here = static_cast<std::int32_t>(game_call<GameFn::tell>(handle));
  if (here < 0) return -1;
  const auto length = static_cast<std::int32_t>(game_call<GameFn::lseek>(handle, 0, kSeekEnd));
  game_call<GameFn::lseek>(handle, here, kSeekSet);
  return length;
}

std::int32_t crt_unlink(std::uint32_t path) {
  ServiceRegisters registers{.eax = kDelete, .edx = path};
  return crt_dos_service(registers) ? 0 : -1;
}

// The new name goes in ES:EDI; the flat data segment is loaded into ES for it.
std::int32_t crt_rename(std::uint32_t from, std::uint32_t to) {
  const std::uint16_t kept_es = g_cpu.es;
  rt_load_segment(SegmentRegister::es, g_cpu.ds);
  ServiceRegisters registers{.eax = kRename, .edx = from, .edi = to};
  const bool renamed = crt_dos_service(registers);
  // Runs whether or not the rename succeeded, so the caller's ES is back on both paths.
  rt_load_segment(SegmentRegister::es, kept_es);
  return renamed ? 0 : -1;
}

std::int32_t crt_replace(std::uint32_t from, std::uint32_t to) {
  return rt_dos_replace_file(rt_read_guest_path(from), rt_read_guest_path(to)) ? 0 : -1;
}

std::int32_t crt_access(std::uint32_t path, std::uint32_t mode) {
  ServiceRegisters registers{.eax = kAttributes, .edx = path};
  if (!crt_dos_service(registers)) return -1;
  const bool wants_write = (mode & 2) != 0;
  // The attributes arrive in CX. Modes 2 and 6 both have bit 1 set and fail on a read-only file;
  // mode 4 tests existence alone.
  return wants_write && (registers.ecx & kDosAttributeReadOnly) != 0 ? -1 : 0;
}

std::uint32_t crt_dos_read(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count,
                           std::uint32_t bytes_read) {
  ServiceRegisters registers = dos_read_registers(handle, buffer, count);
  // Here the DOS error code itself is the result, and the guest's count at `bytes_read` is left
  // unwritten.
  if (!crt_dos_service(registers)) return registers.eax & 0xFFFF;
  wr32(bytes_read, registers.eax);
  return 0;
}
