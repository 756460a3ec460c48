// CRC-32 as ZIP and PNG use it (ISO 3309 / ITU-T V.42, reflected polynomial
// 0xEDB88320).
#pragma once

#include <cstdint>
#include <span>

// The CRC of the bytes, continuing from an earlier result (0 to start).
std::uint32_t crc32_buf(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);
