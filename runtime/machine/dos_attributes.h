// The DOS attribute bits that directory searches and the attribute service
// hand out, and how a host file or folder gets them.
#pragma once

#include <sys/stat.h>

#include <cstdint>

inline constexpr std::uint8_t kDosAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kDosAttributeFolder = 0x10;
inline constexpr std::uint8_t kDosAttributeArchive = 0x20;

// A folder is 10h, a file 20h. A file whose mode lacks the owner's write bit
// is read only (01h), decided by the mode bits alone (access() calls every
// file writable for root); everything on the CD is read only.
inline std::uint8_t dos_attributes_of(mode_t mode, bool on_cd) {
  std::uint8_t attributes = kDosAttributeFolder;
  if (!S_ISDIR(mode)) {
    attributes = kDosAttributeArchive;
    if ((mode & S_IWUSR) == 0) attributes |= kDosAttributeReadOnly;
  }
  if (on_cd) attributes |= kDosAttributeReadOnly;
  return attributes;
}
