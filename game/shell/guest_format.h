// What the library's sprintf makes of a format and word arguments, as a host
// text, so that the caller can keep it to the buffer it has before it stores
// it in guest memory; and that text stored in a buffer of a fixed size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

template <typename... Words>
std::string format_guest_words(std::uint32_t format, Words... words) {
  const std::array<std::uint32_t, sizeof...(Words)> list{static_cast<std::uint32_t>(words)...};
  GuestFrame arguments(4 * static_cast<std::uint32_t>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    wr32(arguments.address() + 4 * static_cast<std::uint32_t>(i), list[i]);
  return crt_format(format, arguments.address());
}

// sprintf(buffer, format, words...) kept to the `buffer_bytes` at `buffer`: a
// text that does not fit is cut, and the buffer always holds a terminator.
// True when the whole text fitted.
template <typename... Words>
bool format_guest_words_into(std::uint32_t buffer, std::uint32_t buffer_bytes, std::uint32_t format,
                             Words... words) {
  if (buffer_bytes == 0) return false;
  std::string text = format_guest_words(format, words...);
  const bool fits = text.size() < buffer_bytes;
  if (!fits) text.resize(buffer_bytes - 1);
  write_guest_text(buffer, text);
  return fits;
}
