#include "game/crt/string_routines.h"

#include <algorithm>
#include <cstring>

#include "game/crt/character_classes.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The part of `count` bytes from `address` that lies below the end of the
// guest space.
std::size_t within_guest_space(std::uint32_t address, std::uint32_t count) {
  return static_cast<std::size_t>(guest_length_within(address, count));
}

// Compares at most `count` characters, up to the first NUL.
std::int32_t compare_texts(std::uint32_t a, std::uint32_t b, std::uint32_t count,
                           bool case_blind) {
  for (std::uint32_t i = 0; i < count; ++i) {
    int x = rd8(a + i);
    int y = rd8(b + i);
    if (case_blind) {
      x = lower_case(x);
      y = lower_case(y);
    }
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
  return 0;
}

// The library's copy, which every routine here that copies bytes runs inline:
// it runs backwards with the direction flag set and clears the flag before
// it returns.
std::uint32_t move_bytes(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  const std::size_t bytes = within_guest_space(std::max(destination, source), count);
  std::memmove(guest_ptr(destination), guest_ptr(source), bytes);
  g_cpu.DF = 0;
  return destination;
}

std::uint32_t fill_bytes(std::uint32_t destination, std::int32_t value, std::uint32_t count) {
  std::memset(guest_ptr(destination), static_cast<std::uint8_t>(value),
              within_guest_space(destination, count));
  return destination;
}

std::uint32_t copy_text(std::uint32_t destination, std::uint32_t source) {
  return move_bytes(destination, source, guest_text_length(source) + 1);
}

}  // namespace

std::uint32_t crt_memmove(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  return move_bytes(destination, source, count);
}

std::uint32_t crt_memcpy(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  return move_bytes(destination, source, count);
}

std::uint32_t crt_memset(std::uint32_t destination, std::int32_t value, std::uint32_t count) {
  return fill_bytes(destination, value, count);
}

std::uint32_t crt_strlen(std::uint32_t text) { return guest_text_length(text); }

std::uint32_t crt_strcpy(std::uint32_t destination, std::uint32_t source) {
  return copy_text(destination, source);
}

std::uint32_t crt_strncpy(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  const std::uint32_t length = guest_text_length(source, count);
  move_bytes(destination, source, length);
  fill_bytes(destination + length, 0, count - length);
  return destination;
}

std::uint32_t crt_strcat(std::uint32_t destination, std::uint32_t source) {
  copy_text(destination + guest_text_length(destination), source);
  return destination;
}

std::int32_t crt_strcmp(std::uint32_t a, std::uint32_t b) {
  return compare_texts(a, b, UINT32_MAX, false);
}

std::int32_t crt_strncmp(std::uint32_t a, std::uint32_t b, std::uint32_t count) {
  return compare_texts(a, b, count, false);
}

std::int32_t crt_stricmp(std::uint32_t a, std::uint32_t b) {
  return compare_texts(a, b, UINT32_MAX, true);
}

std::int32_t crt_strnicmp(std::uint32_t a, std::uint32_t b, std::uint32_t count) {
  return compare_texts(a, b, count, true);
}

std::uint32_t crt_strchr(std::uint32_t text, std::int32_t c) {
  const auto wanted = static_cast<std::uint8_t>(c);
  const std::uint32_t length = guest_text_length(text);
  for (std::uint32_t i = 0; i < length; ++i) {
    if (rd8(text + i) == wanted) return text + i;
  }
  // The terminating NUL is part of the text: strchr(s, 0) finds it. A text
  // that runs into the end of the guest space has none, and text + length
  // is then 0.
  return wanted == 0 ? text + length : 0;
}

std::uint32_t crt_strrchr(std::uint32_t text, std::int32_t c) {
  const auto wanted = static_cast<std::uint8_t>(c);
  const std::uint32_t length = guest_text_length(text);
  if (wanted == 0) return text + length;
  for (std::uint32_t i = length; i > 0; --i) {
    if (rd8(text + i - 1) == wanted) return text + i - 1;
  }
  return 0;
}

std::uint32_t crt_strstr(std::uint32_t text, std::uint32_t pattern) {
  const std::string haystack = read_guest_text(text);
  const std::size_t at = haystack.find(read_guest_text(pattern));
  return at == std::string::npos ? 0 : text + static_cast<std::uint32_t>(at);
}
