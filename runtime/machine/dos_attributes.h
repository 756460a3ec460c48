// The DOS attribute bits that directory searches and the attribute service
// hand out, and how a host file or folder gets them.
#pragma once

#include <sys/stat.h>

#include <cstdint>

inline constexpr std::uint8_t kDosAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kDosAttributeFolder = 0x10;
inline constexpr std::uint8_t kDosAttributeArchive = 0x20;

// A host file whose mode lacks the owner's write bit is read only to DOS,
// decided by the mode bits alone: access() and open() call every file
// writable for root, and DOS refuses to write, truncate or delete it.
inline bool host_file_is_read_only(mode_t mode) {
  return !S_ISDIR(mode) && (mode & S_IWUSR) == 0;
}

// A folder is 10h, a file 20h, with 01h when it is read only; everything on
// the CD is read only.
inline std::uint8_t dos_attributes_of(mode_t mode, bool on_cd) {
  std::uint8_t attributes = S_ISDIR(mode) ? kDosAttributeFolder : kDosAttributeArchive;
  if (host_file_is_read_only(mode)) attributes |= kDosAttributeReadOnly;
  if (on_cd) attributes |= kDosAttributeReadOnly;
  return attributes;
}
