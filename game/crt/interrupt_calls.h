// The library's own way to raise software interrupts with register blocks,
// and its segment-register routines.
//
// A register block is 28 bytes: eax +0, ebx +4, ecx +8, edx +12, esi +16,
// edi +20, carry +24 (0 or 1 after a call). A segment block is 12 bytes of
// 16-bit selectors: es +0, cs +2, ss +4, ds +6, fs +8, gs +10.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kRegisterBlockBytes = 28;
inline constexpr std::uint32_t kSegmentBlockBytes = 12;

// Raises interrupt `number` through `raise` with the registers of block `in`
// and DS, ES, FS and GS from `segments` (the carry clear); stores the
// registers and the carry in block `out` and the segment registers back in
// `segments`. The caller's segment registers, ebx, esi, edi and ebp are as
// before, ecx and edx as the interrupt left them; the result is eax.
std::uint32_t raise_with_register_blocks(std::uint32_t number, std::uint32_t in,
                                         std::uint32_t out, std::uint32_t segments,
                                         void (*raise)(std::uint32_t number));
// Stores ES, CS, SS, DS, FS and GS in the segment block at `segments`.
void store_segment_block(std::uint32_t segments);

// int386x(n, in, out, segments): raise_with_register_blocks with the
// interrupt raised directly.
std::uint32_t crt_int386x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                          std::uint32_t segments);
// segread(segments): store_segment_block.
void crt_segread(std::uint32_t segments);

// The library's data selector: the start-up notes DS, the machine reset 0.
void crt_note_data_selector(std::uint16_t selector);
// Loads DS and ES with the library's data selector (an interrupt handler
// entered with other segments runs this first).
void crt_restore_data_segment();
