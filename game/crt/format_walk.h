// What the printf and scanf engines walk: the format text in guest memory,
// one character at a time, and the guest argument list, one argument at a
// time from the address of the first.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

class FormatReader {
 public:
  explicit FormatReader(std::uint32_t address) : at_(address) {}
  // The next character of the format, 0..255; 0 at its end.
  int peek() const { return rd8(at_); }
  int take() { return rd8(at_++); }

 private:
  std::uint32_t at_;
};

class ArgumentList {
 public:
  explicit ArgumentList(std::uint32_t address) : next_(address) {}

  // An integer, a character or a pointer: one word.
  std::uint32_t word() {
    const std::uint32_t value = rd32(next_);
    next_ += 4;
    return value;
  }
  // A double: eight bytes.
  double real() {
    const double value = rdf64(next_);
    next_ += 8;
    return value;
  }

 private:
  std::uint32_t next_;
};
