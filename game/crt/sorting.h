// qsort of the run-time library: sorts `count` records of `size` bytes at
// `base` in guest memory by a guest comparison function, which is called
// through the guest-to-host map with the guest addresses of two records and
// returns a negative, zero or positive 32-bit value in eax.
#pragma once

#include <cstdint>

void crt_qsort(std::uint32_t base, std::uint32_t count, std::uint32_t size, std::uint32_t compare);
