// The DOS attribute bits that directory searches and the attribute service
// hand out.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kDosAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kDosAttributeFolder = 0x10;
inline constexpr std::uint8_t kDosAttributeArchive = 0x20;
