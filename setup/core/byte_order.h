// Little- and big-endian numbers in byte buffers; the caller has checked that
// the bytes are there.
#pragma once

#include <cstdint>

inline std::uint16_t load_le16(const std::uint8_t* p) {
  // The shift binds tighter than the `|`: bytes 34 12 (hex) give 0x0034 | 0x1200 = 0x1234.
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t load_le32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
  // 24 as an int would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint16_t load_be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t load_be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

inline std::uint64_t load_be64(const std::uint8_t* p) {
  // The first four bytes form the high half, so 00 00 00 01 00 00 00 02 reads as 0x100000002.
  return static_cast<std::uint64_t>(load_be32(p)) << 32 | load_be32(p + 4);
}
