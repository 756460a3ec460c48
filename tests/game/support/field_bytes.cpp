/*
 * Checks each field against the record's fixed size before writing, so a write that throws leaves
 * the bytes unchanged.
 */
#include "tests/game/support/field_bytes.h"

#include <stdexcept>

FieldBytes& FieldBytes::set(std::size_t offset, std::size_t width, std::int64_t value) {
  if (offset + width > bytes_.size()) throw std::invalid_argument("a field past the item's end");
  for (std::size_t i = 0; i < width; ++i)
    bytes_[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  return *this;
}

FieldBytes& FieldBytes::text(std::size_t offset, std::string_view text) {
  // Equality is refused too, because the terminator needs a byte.
  if (offset + text.size() >= bytes_.size())
    throw std::invalid_argument("a text past the item's end");
  for (std::size_t i = 0; i <= text.size(); ++i)
    bytes_[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  return *this;
}
