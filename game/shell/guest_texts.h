// Texts that game code lays out in guest memory itself where the game's data
// holds none: consecutive NUL-terminated texts from a start address on, for
// example in a GuestFrame.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/crt/guest_text.h"

class GuestTexts {
 public:
  explicit GuestTexts(std::uint32_t start) : next_(start) {}

  // Writes `text` and its NUL behind the texts before; its guest address.
  std::uint32_t add(std::string_view text) {
    const std::uint32_t address = next_;
    write_guest_text(address, text);
    next_ += static_cast<std::uint32_t>(text.size()) + 1;
    return address;
  }

 private:
  std::uint32_t next_;
};
