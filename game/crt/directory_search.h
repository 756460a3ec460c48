// The library's directory searches over DOS functions 4Eh and 4Fh. A find
// record is the DOS transfer area of its search, 43 bytes:
//   +0  21 bytes that carry the search from one call to the next
//   +21 attribute byte    +22 time word    +24 date word (DOS packing)
//   +26 size (u32)        +30 name, 8.3 and NUL-terminated (13 bytes)
// The caller's transfer area is the same before and after each call.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kFindRecordBytes = 43;
inline constexpr std::uint32_t kFindAttribute = 21;
inline constexpr std::uint32_t kFindTime = 22;
inline constexpr std::uint32_t kFindDate = 24;
inline constexpr std::uint32_t kFindSize = 26;
inline constexpr std::uint32_t kFindName = 30;

// dos_findfirst(pattern, attributes, record): 0 with the first match in the
// record, or the DOS error code (2, 3 or 18 when nothing matches).
std::uint32_t crt_dos_findfirst(std::uint32_t pattern, std::uint32_t attributes,
                                std::uint32_t record);
// dos_findnext(record): 0 with the next match, or the DOS error code (18 when
// the search has no more).
std::uint32_t crt_dos_findnext(std::uint32_t record);
