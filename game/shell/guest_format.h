// What the library's sprintf makes of a format and word arguments, as a host
// text, so that the caller can keep it to the buffer it has before it stores
// it in guest memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "runtime/machine/guest_memory.h"

template <typename... Words>
std::string format_guest_words(std::uint32_t format, Words... words) {
  const std::array<std::uint32_t, sizeof...(Words)> list{static_cast<std::uint32_t>(words)...};
  GuestFrame arguments(4 * static_cast<std::uint32_t>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    wr32(arguments.address() + 4 * static_cast<std::uint32_t>(i), list[i]);
  return crt_format(format, arguments.address());
}
