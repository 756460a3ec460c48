// Guest memory where a test lays out the texts and buffers it passes to the
// library's routines, each at its own 16-byte aligned address from the
// area's start on.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/support/guest_machine_test.h"

class GuestScratch {
 protected:
  explicit GuestScratch(std::uint32_t start) : next_(start) {}

  // A NUL-terminated copy of `text`; its guest address.
  std::uint32_t guest_text(std::string_view text) {
    const std::uint32_t address = guest_buffer(static_cast<std::uint32_t>(text.size()) + 1);
    poke_text(address, text);
    return address;
  }
  // `bytes` bytes that no earlier call handed out; the test's fresh guest
  // memory holds them zeroed.
  std::uint32_t guest_buffer(std::uint32_t bytes) {
    const std::uint32_t address = next_;
    next_ += (bytes + 15) & ~15u;
    return address;
  }

 private:
  std::uint32_t next_;
};
