// Reading one fuzz input in parts: the parameters a target takes first, then
// the data for the parser. A part that runs past the input is cut short, so
// every input is usable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  // A little-endian 16-bit number (missing bytes read as 0).
  std::uint16_t take_u16() {
    std::uint16_t value = 0;
    for (int i = 0; i < 2 && !rest_.empty(); ++i) {
      value = static_cast<std::uint16_t>(value | rest_.front() << (8 * i));
      rest_ = rest_.subspan(1);
    }
    return value;
  }

  // The bytes up to the next NUL byte, which is passed over.
  std::string_view take_text() {
    const auto end = std::find(rest_.begin(), rest_.end(), std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(rest_.data()),
                                static_cast<std::size_t>(end - rest_.begin()));
    rest_ = rest_.subspan(std::min(text.size() + 1, rest_.size()));
    return text;
  }

  std::span<const std::uint8_t> take_bytes(std::size_t count) {
    const std::span<const std::uint8_t> bytes = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(bytes.size());
    return bytes;
  }

  std::span<const std::uint8_t> rest() const { return rest_; }
  std::string_view rest_text() const {
    return {reinterpret_cast<const char*>(rest_.data()), rest_.size()};
  }

 private:
  std::span<const std::uint8_t> rest_;
};
