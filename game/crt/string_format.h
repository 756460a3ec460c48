// sprintf, vsprintf and sscanf of the run-time library: the printf and scanf
// engines over guest texts.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

std::int32_t crt_sprintf(std::uint32_t buffer, std::uint32_t format, GuestVarArgs args);
std::int32_t crt_vsprintf(std::uint32_t buffer, std::uint32_t format, std::uint32_t args);
std::int32_t crt_sscanf(std::uint32_t text, std::uint32_t format, GuestVarArgs args);
