/*
 * Finds the end of a guest text by a byte scan and moves texts between guest memory and host
 * strings. Reading and bounded copying both take their length from that scan.
 */
#include "game/crt/guest_text.h"

#include <cstring>

#include "runtime/machine/guest_memory.h"

std::uint32_t guest_text_length(std::uint32_t address, std::uint32_t limit) {
  const auto span = static_cast<std::size_t>(guest_length_within(address, limit));
  const auto* start = guest_ptr(address);
  const void* nul = std::memchr(start, 0, span);
  // With no NUL in the span, the whole span counts as text.
  if (nul == nullptr) return static_cast<std::uint32_t>(span);
  return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - start);
}

std::string read_guest_text(std::uint32_t address, std::uint32_t limit) {
  std::string text(guest_text_length(address, limit), '\0');
  guest_copy_out(text.data(), address, text.size());
  return text;
}

void write_guest_text(std::uint32_t address, std::string_view text) {
  guest_copy_in(address, text.data(), text.size());
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
}

void copy_guest_text_bounded(std::uint32_t destination, std::uint32_t source,
                             std::uint32_t field_bytes) {
  if (field_bytes == 0) return;
  // One byte stays free for the terminator: a 4-byte field receives "abc" from "abcdef". The host
  // string in between lets the two texts overlap.
  write_guest_text(destination, read_guest_text(source, field_bytes - 1));
}
