#include "game/crt/port_routines.h"

#include "game/binding/game_function.h"
#include "runtime/machine/io_ports.h"

// Ports are 16 bits wide; the site the port log names is the calling game
// function.
std::uint32_t crt_inp(std::uint32_t port) {
  return rt_port_in_byte(static_cast<std::uint16_t>(port), current_caller_address());
}

std::uint32_t crt_outp(std::uint32_t port, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  rt_port_out_byte(static_cast<std::uint16_t>(port), byte, current_caller_address());
  return byte;
}
