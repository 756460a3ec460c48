// The printf and scanf engines of the C run-time library, shared by the
// string and the stream routines. Argument lists are guest addresses: the
// first argument's address for a variable argument list, as a guest va_list
// holds it.
#pragma once

#include <cstdint>
#include <string>

// The text that vsprintf(format, args) makes; `format` is a guest string.
std::string crt_format(std::uint32_t format, std::uint32_t args);

// Where scanf reads its characters from: a guest string or a stream.
class ScanSource {
 public:
  virtual ~ScanSource() = default;
  virtual int get() = 0;  // the next character 0..255, or -1 at the end
  virtual void unget(int c) = 0;
};

// vsscanf's engine: the number of fields stored, or -1 when the input ended
// before any field was stored.
int crt_scan(ScanSource& source, std::uint32_t format, std::uint32_t args);
