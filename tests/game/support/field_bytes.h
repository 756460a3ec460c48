// Bytes written field by field at their offsets: the items of resources, and
// the records that tests expect in guest memory.
//
//   FieldBytes header(kHeaderItemSize);
//   header.set(32, 1, 0xFF).text(40, "lamp");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

class FieldBytes {
 public:
  explicit FieldBytes(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill) {}
  // The bytes, made `size` long: cut, or filled up with zeros.
  FieldBytes(Bytes bytes, std::size_t size) : bytes_(std::move(bytes)) { bytes_.resize(size); }

  // Writes `value` little-endian in `width` bytes from `offset` on.
  FieldBytes& set(std::size_t offset, std::size_t width, std::int64_t value);
  // Writes the text from `offset` on, followed by a terminator.
  FieldBytes& text(std::size_t offset, std::string_view text);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};
