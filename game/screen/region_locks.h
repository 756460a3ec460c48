// Locking a region of the code or the data segment against paging, as the
// interrupt-time code of the game does for its code and data. The DPMI host
// is given the linear region: the offset plus the segment's base. The result
// is 0, or 0xFFFFFFFF when a DPMI call failed; ebx, esi, edi and ebp are kept,
// ecx and edx come back changed.
#pragma once

#include <cstdint>

std::uint32_t lock_code_region(std::uint32_t offset, std::uint32_t length);
std::uint32_t unlock_code_region(std::uint32_t offset, std::uint32_t length);
std::uint32_t lock_data_region(std::uint32_t offset, std::uint32_t length);
std::uint32_t unlock_data_region(std::uint32_t offset, std::uint32_t length);
