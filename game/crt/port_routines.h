// inp and outp: a byte from and to an I/O port of the machine, as the
// library's own routines do it with IN and OUT.
#pragma once

#include <cstdint>

// The byte the port answers.
std::uint32_t crt_inp(std::uint32_t port);
// Writes the low byte of `value` to the port and returns that byte.
std::uint32_t crt_outp(std::uint32_t port, std::uint32_t value);
