// The printf and scanf engines of the C run-time library, shared by the
// string and the stream routines. Argument lists are guest addresses: the
// first argument's address for a variable argument list, as a guest va_list
// holds it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/machine/guest_memory.h"

// The text that vsprintf(format, args) makes; `format` is a guest string.
std::string crt_format(std::uint32_t format, std::uint32_t args);

// Where scanf reads its characters from: a guest string or a stream.
class ScanSource {
 public:
  virtual ~ScanSource() = default;
  virtual int get() = 0;  // the next character 0..255, or -1 at the end
  virtual void unget(int c) = 0;
};

// The characters of guest memory from an address up to its first 0 byte or
// up to `end` (not included), whichever comes first.
class GuestTextSource : public ScanSource {
 public:
  explicit GuestTextSource(std::uint32_t address, std::uint32_t end = UINT32_MAX)
      : next_(address), end_(end) {}
  int get() override {
    if (next_ >= end_) return -1;
    const std::uint8_t c = rd8(next_);
    if (c == 0) return -1;
    ++next_;
    return c;
  }
  void unget(int) override { --next_; }

 private:
  std::uint32_t next_;
  std::uint32_t end_;
};

// vsscanf's engine: the number of fields stored, or -1 when the input ended
// before any field was stored.
int crt_scan(ScanSource& source, std::uint32_t format, std::uint32_t args);
