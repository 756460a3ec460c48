// The library's file routines on DOS handles. Open flags and the seek origins
// are the library's own: the access in the low two bits (0 read, 1 write,
// 2 both), then append 0x10, create 0x20, truncate 0x40, exclusive 0x80,
// text 0x100, binary 0x200. Handles are DOS handles; data moves untranslated.
// Errors give -1.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kOpenAccessMask = 0x3;
inline constexpr std::uint32_t kOpenRead = 0x0;
inline constexpr std::uint32_t kOpenWrite = 0x1;
inline constexpr std::uint32_t kOpenReadWrite = 0x2;
inline constexpr std::uint32_t kOpenAppend = 0x10;
inline constexpr std::uint32_t kOpenCreate = 0x20;
inline constexpr std::uint32_t kOpenTruncate = 0x40;
inline constexpr std::uint32_t kOpenExclusive = 0x80;
inline constexpr std::uint32_t kOpenBinary = 0x200;

inline constexpr std::uint32_t kSeekSet = 0;
inline constexpr std::uint32_t kSeekCurrent = 1;
inline constexpr std::uint32_t kSeekEnd = 2;

std::int32_t crt_open(std::uint32_t path, std::uint32_t flags);
std::int32_t crt_close(std::uint32_t handle);
// Bytes moved, or -1.
std::int32_t crt_read(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count);
std::int32_t crt_write(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count);
// The new position from the start of the file, or -1.
std::int32_t crt_lseek(std::uint32_t handle, std::int32_t offset, std::uint32_t origin);
std::int32_t crt_tell(std::uint32_t handle);
std::int32_t crt_filelength(std::uint32_t handle);
std::int32_t crt_unlink(std::uint32_t path);
std::int32_t crt_rename(std::uint32_t from, std::uint32_t to);
// Not a DOS service, which cannot replace a file: puts the file `from` in the
// place of `to` in one host step, so that `to` names the earlier file or the
// new one at every moment, never neither; `to` need not exist. Both on C:,
// and a read-only `to` stays. 0, or -1 when nothing changed.
std::int32_t crt_replace(std::uint32_t from, std::uint32_t to);
// Mode 0 asks whether the file exists, a mode with bit 1 (2 or 6) also
// whether it may be written; 0 when it may, else -1.
std::int32_t crt_access(std::uint32_t path, std::uint32_t mode);
// dos_read(handle, buffer, count, &read): 0, or the DOS error code.
std::uint32_t crt_dos_read(std::uint32_t handle, std::uint32_t buffer, std::uint32_t count,
                           std::uint32_t bytes_read);
