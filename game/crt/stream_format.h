// printf and scanf on streams, over the library's format engines.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

std::int32_t crt_printf(std::uint32_t format, GuestVarArgs args);
std::int32_t crt_fprintf(std::uint32_t stream, std::uint32_t format, GuestVarArgs args);
std::int32_t crt_vfprintf(std::uint32_t stream, std::uint32_t format, std::uint32_t args);
std::int32_t crt_fscanf(std::uint32_t stream, std::uint32_t format, GuestVarArgs args);
