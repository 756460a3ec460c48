// The number conversions of the run-time library: texts to numbers (white
// space skipped first, an optional sign), numbers to texts, and abs. Values
// are 32 bits; strtol saturates at the ends of the range as the C library
// does, atoi wraps as the plain digit loop does.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

std::int32_t crt_atoi(std::uint32_t text);
X87Result crt_atof(std::uint32_t text);
std::int32_t crt_strtol(std::uint32_t text, std::uint32_t end, std::int32_t base);
std::uint32_t crt_itoa(std::int32_t value, std::uint32_t buffer, std::int32_t radix);
std::int32_t crt_abs(std::int32_t value);
