// Guest bytes that nothing may read or write while a guard lives: under
// AddressSanitizer any access to them is reported as an error, so a test or
// fuzz target sees a read past the data it handed over, which guard bytes
// compared afterwards cannot show. Without the sanitizer the guard does
// nothing. The guarded range starts on an 8-byte boundary, the sanitizer's
// granule.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstdint>

#include "runtime/machine/guest_memory.h"

class GuestAccessGuard {
 public:
  static constexpr std::uint32_t kAlignment = 8;

  GuestAccessGuard(std::uint32_t address, std::uint32_t length)
      : start_(guest_ptr(address)), length_(length) {
    ASAN_POISON_MEMORY_REGION(start_, length_);
  }
  ~GuestAccessGuard() { ASAN_UNPOISON_MEMORY_REGION(start_, length_); }
  GuestAccessGuard(const GuestAccessGuard&) = delete;
  GuestAccessGuard& operator=(const GuestAccessGuard&) = delete;

 private:
  std::uint8_t* start_;
  std::uint32_t length_;
};
