// The video library's memory helpers on the DPMI host: descriptors for
// physical or real-mode memory, descriptor sets for the movie buffers, and
// conventional (DOS) memory. Out arguments are guest addresses of u32
// variables; selectors use their low 16 bits. Failures show only in the
// results.
#pragma once

#include <cstdint>

// A DescriptorEntry of a caller's array (12 bytes): base +0 (linear), size +4
// (bytes), type +8 (u16 access rights; bit 15 asks for page granularity),
// selector +10 (u16, filled by alloc_selectors).
struct DescriptorEntryField {
  static constexpr std::uint32_t base = 0, size = 4, type = 8, selector = 10;
  static constexpr std::uint32_t kBytes = 12;
};

// The selectors made on first use and kept (0 = not made yet).
inline constexpr std::uint32_t kBiosDataSelector = 0x56CF44;
inline constexpr std::uint32_t kFirstMegabyteSelector = 0x56CF64;

// DPMI 0800h: the linear address of `size` bytes at `physical`, 0 on carry.
std::uint32_t dpmi_map_physical_linear(std::uint32_t physical, std::uint32_t size);
// DPMI 0007h and 0008h: 1, or 0 on carry.
std::uint32_t dpmi_set_base(std::uint32_t selector, std::uint32_t base);
std::uint32_t dpmi_set_limit(std::uint32_t selector, std::uint32_t limit);
// A new descriptor over base..base + limit, mapped first when the base lies
// above the first megabyte; 0 on failure (the descriptor is not freed).
std::uint32_t dpmi_make_selector(std::uint32_t base, std::uint32_t limit);
std::uint32_t make_selector(std::uint32_t base, std::uint32_t limit);
// The first-megabyte selector and seg * 16 + off.
void real_to_far_pointer(std::uint32_t selector_out, std::uint32_t offset_out,
                         std::uint32_t segment, std::uint32_t offset);
std::uint32_t bios_data_selector();

// DPMI 0100h for `bytes` rounded up to paragraphs: 1 with the block's
// selector, 0, segment and 0 stored, or 0 with nothing stored. A size of
// more paragraphs than the request can name (FFFFh) is refused.
std::uint32_t dos_alloc_block(std::uint32_t bytes, std::uint32_t selector_out,
                              std::uint32_t offset_out, std::uint32_t segment_out,
                              std::uint32_t real_offset_out);
// DPMI 0100h and 0101h: 0, or the DPMI error in ax.
std::uint32_t dos_alloc_paragraphs(std::uint32_t segment_out, std::uint32_t selector_out,
                                   std::uint32_t paragraphs);
std::uint32_t dos_free_block(std::uint32_t selector);

// Descriptors for `count` entries, each set to its base, size and type: 1, or
// 0 with every descriptor of the set freed again.
std::uint32_t alloc_selectors(std::uint32_t count, std::uint32_t entries);
void free_selectors(std::uint32_t count, std::uint32_t entries);
