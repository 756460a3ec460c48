/*
 * Classifies and maps characters by range tests on their codes, sharing the header's inline tests
 * where it has them.
 */
#include "game/crt/character_classes.h"

namespace {

bool is_upper(std::int32_t c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(std::int32_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::int32_t crt_toupper(std::int32_t c) { return is_lower(c) ? c - 'a' + 'A' : c; }

std::int32_t crt_tolower(std::int32_t c) { return lower_case(c); }

std::int32_t crt_isspace(std::int32_t c) { return is_space_character(c); }

std::int32_t crt_isdigit(std::int32_t c) { return is_digit_character(c); }

std::int32_t crt_isalpha(std::int32_t c) { return is_upper(c) || is_lower(c); }

int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // No radix is checked here: 'z' gives 35, and 36 fails a `value < radix` test for every radix up
  // to 36.
  return kNotADigit;
}
