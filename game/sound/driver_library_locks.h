// The sound-driver library's memory locks. The library runs part of its code
// and touches part of its data at interrupt time, so once the driver is up it
// locks its code ranges (each bounded by an empty marker routine at either
// end) and its two data areas against paging, and unlocks them at shutdown.
// The locks go through the DPMI service (int 31h).
#pragma once

#include <cstdint>

// Locks (unlocks) the library's fifteen ranges, in the order of its list,
// through `dpmi_lock_linear` (`dpmi_unlock_linear`). Results are not looked
// at: a failure does not stop the list.
void sos_lock_library();
void sos_unlock_library();

// DPMI 0600h (0601h) with BX:CX = the linear address and SI:DI = the size;
// eax and the flags as the service left them. ebx, ecx, esi, edi, ebp and
// es, fs, gs come back as they were.
std::uint32_t dpmi_lock_linear(std::uint32_t address, std::uint32_t size);
std::uint32_t dpmi_unlock_linear(std::uint32_t address, std::uint32_t size);

// The same for `offset` in the segment of `selector` (low 16 bits): DPMI
// 0006h gives the segment's base, to which the offset is added in two 16-bit
// halves with a carry between them.
std::uint32_t dpmi_lock_far(std::uint32_t offset, std::uint32_t selector, std::uint32_t size);
std::uint32_t dpmi_unlock_far(std::uint32_t offset, std::uint32_t selector, std::uint32_t size);

// The linear address of `offset` in a segment whose base DPMI 0006h answered
// in CX:DX, added as the far routines add it: low halves first, the carry
// into the high halves.
std::uint32_t far_linear_address(std::uint16_t base_high, std::uint16_t base_low,
                                 std::uint32_t offset);

// The empty routines that mark where a locked code range begins and ends
// (the library's, and the sound layer's own around its interrupt-time code);
// only their addresses matter.
void code_range_marker();
