/*
 * Computes CRC-32 a byte at a time from a table built at compile time.
 */
#include "setup/core/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> crc_tab = make_crc_table();

}  // namespace

std::uint32_t crc32_buf(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
  // Undoes the inversion that ended the previous call, so a CRC taken in pieces equals the CRC of
  // the whole.
  std::uint32_t crc = ~previous;
  for (const std::uint8_t byte : bytes) crc = crc_tab[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
