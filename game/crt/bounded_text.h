// A text in a guest buffer of fixed size that copies and appends keep to the
// buffer: what does not fit is cut, and the buffer always holds its
// terminator.
#pragma once

#include <cstdint>
#include <string_view>

class BoundedText {
 public:
  BoundedText(std::uint32_t address, std::uint32_t capacity)
      : address_(address), capacity_(capacity) {}

  std::uint32_t address() const { return address_; }

  // Zeroes the whole buffer.
  void clear() const;
  // Replaces the text by the text at `source`.
  void copy(std::uint32_t source) const;
  // Appends the text at `source`, or `text`.
  void append(std::uint32_t source) const;
  void append(std::string_view text) const;
  // Appends the text that the pointer at `slot` points to; a pointer of 0
  // is no text, and appends nothing.
  void append_slot(std::uint32_t slot) const;

 private:
  std::uint32_t length() const;

  std::uint32_t address_;
  std::uint32_t capacity_;
};
