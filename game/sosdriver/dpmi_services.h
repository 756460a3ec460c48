// The driver library's wrappers of the DPMI host: memory blocks behind a
// selector of their own, code aliases, DOS memory, physical mappings and
// selectors. Out arguments are data-segment offsets of the variables to
// fill; selector arguments use their low 16 bits. The wrappers keep ebx,
// ecx, esi, edi, ebp, ES, FS and GS; eax, edx and the flags come back as the
// last service left them unless an answer is named.
#pragma once

#include <cstdint>

// A descriptor over a new memory block of `size` + 80 bytes (counted in 16
// bits) whose limit is `size`; the block's handle goes to the two 16-bit
// words at `handle`. Answers selector:0, or the null far pointer, with
// nothing stored and the descriptor freed, when the host has no block.
std::uint32_t dpmi_alloc_block(std::uint32_t size, std::uint32_t handle);

// The bytes of the block that `dpmi_alloc_block` asks the host for when
// `size` is wanted: size + 80, counted in 16 bits.
inline constexpr std::uint32_t sos_block_bytes(std::uint32_t size) {
  return (size + 80) & 0xFFFF;
}

// Frees the memory block of `handle` (its two words, by value) and then the
// descriptor `selector`; answers eax of the last service.
std::uint32_t dpmi_free_block(std::uint32_t offset, std::uint32_t selector, std::uint32_t handle);

// A new 64 KB execute/read descriptor at the base of `selector`; answers
// alias:0. The offset is not used.
std::uint32_t dpmi_code_alias(std::uint32_t offset, std::uint32_t selector);

// Allocates `paragraphs` + 256 paragraphs of DOS memory; stores its linear
// address at `linear` (u32) and its selector at `selector` (u16) and answers
// the linear address. When DOS memory is short both variables and the
// answer are 0.
std::uint32_t dpmi_alloc_dos_linear(std::uint32_t paragraphs, std::uint32_t linear,
                                    std::uint32_t selector);

// Allocates `paragraphs` of DOS memory; stores its selector and real-mode
// segment (u16 each) and answers 0, or stores nothing and answers 1.
std::uint32_t dpmi_alloc_dos(std::uint32_t paragraphs, std::uint32_t selector,
                             std::uint32_t segment);

// Frees the DOS block of `selector`: the first answers eax and the flags as
// the host leaves them, the second answers ax = 0.
std::uint32_t dpmi_free_dos(std::uint32_t selector);
std::uint16_t dpmi_free_dos_block(std::uint32_t selector);

// A selector over the 16 KB at a physical address, mapped by the host;
// answers it in ax.
std::uint16_t dpmi_map_physical_selector(std::uint32_t physical);

std::uint32_t dpmi_free_selector(std::uint32_t selector);

// The largest free block in bytes, from the free-memory record that the host
// fills at guest 0x58776C.
std::uint32_t dpmi_largest_free_block();

// The u32 of entry n of the library's value table at guest 0x5876BC.
std::uint32_t sos_table_entry(std::uint32_t n);
