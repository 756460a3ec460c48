// The character routines of the run-time library: the C locale's classes of
// the byte values 0 to 255; other arguments belong to no class and are
// returned unchanged by the case mappings.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

// The classes and the case mapping as the library's own routines test them
// inline; the routines below answer the same.
inline bool is_space_character(std::int32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit_character(std::int32_t c) { return c >= '0' && c <= '9'; }
inline std::int32_t lower_case(std::int32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

std::int32_t crt_toupper(std::int32_t c);
std::int32_t crt_tolower(std::int32_t c);
std::int32_t crt_isspace(std::int32_t c);
std::int32_t crt_isdigit(std::int32_t c);
std::int32_t crt_isalpha(std::int32_t c);

// The value of `c` as a digit of a radix up to 36 ('a' and 'A' are 10);
// kNotADigit for any other character.
inline constexpr int kNotADigit = 36;
int digit_value(int c);

// The library's character-class table in the data image, which game code
// also reads inline: one byte of class bits per byte value c, at entry
// (c + 1) mod 256 (entry 0 belongs to EOF, so 0xFF shares it).
inline constexpr std::uint32_t kCharacterClassTable = 0x502880;
// The class of space, tab, line feed, vertical tab, form feed and carriage
// return.
inline constexpr std::uint8_t kWhiteSpaceClass = 0x02;

// The class of the characters that print (space and the visible ones).
inline constexpr std::uint8_t kPrintableClass = 0x08;

// Whether the table puts byte `c` in `character_class`.
inline bool in_class_table(std::uint8_t c, std::uint8_t character_class) {
  return (rd8(kCharacterClassTable + static_cast<std::uint8_t>(c + 1)) & character_class) != 0;
}
inline bool white_space_in_class_table(std::uint8_t c) {
  return in_class_table(c, kWhiteSpaceClass);
}
