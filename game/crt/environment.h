// getenv: the program's environment, the strings "NAME=value" that the
// environment segment named in the program segment prefix holds.
#pragma once

#include <cstdint>

// The guest address of the value of the variable `name` (compared exactly),
// or 0 when the environment has no such variable.
std::uint32_t crt_getenv(std::uint32_t name);
