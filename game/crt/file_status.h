// stat: what the library tells of a file or folder by its path. The status
// record is 32 bytes:
//   +0  drive (0 = A:)    +4  always 0         +8  mode (u16)   +10 links (u16, 1)
//   +12 size (u32)        +16 time of last access, +20 of last write, +24 of the
//                         status change: all three the write time (seconds since 1970)
//   +28 DOS attribute byte, then three bytes of 0
// The mode holds the kind in bits 12..15 (0x4000 folder, 0x8000 file) and the
// owner's rights: 0x0100 read always, 0x0080 write unless read-only, 0x0040
// search for a folder.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kStatRecordBytes = 32;
inline constexpr std::uint32_t kStatDrive = 0;
inline constexpr std::uint32_t kStatMode = 8;
inline constexpr std::uint32_t kStatSize = 12;
inline constexpr std::uint32_t kStatAccessed = 16;
inline constexpr std::uint32_t kStatWritten = 20;
inline constexpr std::uint32_t kStatChanged = 24;
inline constexpr std::uint32_t kStatAttributes = 28;

inline constexpr std::uint16_t kStatKindMask = 0xF000;
inline constexpr std::uint16_t kStatFolder = 0x4000;
inline constexpr std::uint16_t kStatFile = 0x8000;

// stat(path, record): 0 with the record filled, or -1 when nothing of that
// name exists.
std::int32_t crt_stat(std::uint32_t path, std::uint32_t record);
