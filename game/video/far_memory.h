// Reads, writes and copies through a selector. Each routine loads the
// selector into a segment register for its access only and puts the old one
// back: DS for the peeks, the pokes and far_copy_from, ES for far_copy_to
// and far_strcpy, DS for the source and ES for the destination of far_copy.
// Near addresses are guest addresses in the program's flat data segment.
#pragma once

#include <cstdint>

std::uint16_t far_peek16(std::uint32_t selector, std::uint32_t offset);
std::uint32_t far_peek32(std::uint32_t selector, std::uint32_t offset);
void far_poke8(std::uint32_t selector, std::uint32_t offset, std::uint32_t value);
void far_poke16(std::uint32_t selector, std::uint32_t offset, std::uint32_t value);
void far_poke32(std::uint32_t selector, std::uint32_t offset, std::uint32_t value);

// `count` bytes between selector:offset and a near address: count / 2 words
// ascending, then the odd byte.
void far_copy_from(std::uint32_t destination, std::uint32_t selector, std::uint32_t source_offset,
                   std::uint32_t count);
void far_copy_to(std::uint32_t selector, std::uint32_t destination_offset, std::uint32_t source,
                 std::uint32_t count);

// `count` bytes from src_sel:src_off to dst_sel:dst_off: count / 4 double
// words ascending, then count & 3 bytes; answers dst_off.
std::uint32_t far_copy(std::uint32_t destination_offset, std::uint32_t destination_selector,
                       std::uint32_t source_offset, std::uint32_t source_selector,
                       std::uint32_t count);

// The bytes from selector:0 up to and including their terminating 0, to the
// near address `destination`.
void far_strcpy(std::uint32_t selector, std::uint32_t destination);
