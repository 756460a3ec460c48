// The character routines of the run-time library: the C locale's classes of
// the byte values 0 to 255; other arguments belong to no class and are
// returned unchanged by the case mappings.
#pragma once

#include <cstdint>

std::int32_t crt_toupper(std::int32_t c);
std::int32_t crt_tolower(std::int32_t c);
std::int32_t crt_isspace(std::int32_t c);
std::int32_t crt_isdigit(std::int32_t c);
std::int32_t crt_isalpha(std::int32_t c);

// The value of `c` as a digit of a radix up to 36 ('a' and 'A' are 10);
// kNotADigit for any other character.
inline constexpr int kNotADigit = 36;
int digit_value(int c);
