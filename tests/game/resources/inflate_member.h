// A deflated member in guest memory as the archive reader hands it to the
// inflate: the window, the input buffer and the output block allocated from
// the library's heap, the reader's globals set, and a stand-in for the
// reader's refill that serves the member's bytes from host memory. Also the
// game's data tables that the inflate reads. Used by the inflate's tests and
// benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/deflate_data.h"
#include "tools/synthetic_install/image_tables.h"

// The bytes the refill stand-in serves (they may run past the member's
// compressed size, as the archive does), how many it has served, and how
// often it was called.
struct MemberSource {
  Bytes stream;
  std::size_t served = 0;
  int refills = 0;
};

extern MemberSource g_member_source;

// zip_fill_input's stand-in, bound with ScopedGameFunction: the next chunk of
// the source (refill size bytes at most) into the input buffer; its first
// byte, or -1 once the source is used up.
std::int32_t fill_input_from_member_source();

class InflateMember {
 public:
  // Allocates the window and the input buffer and installs them in the
  // reader's globals.
  InflateMember();

  // Prepares the reader for the next member: `stream` as the refill's source,
  // the compressed size, an empty input buffer and an empty output block of
  // `output_size` bytes.
  void prepare(const Bytes& stream, std::uint32_t output_size, std::uint32_t compressed_size);
  void prepare(const Bytes& stream, std::uint32_t output_size) {
    prepare(stream, output_size, static_cast<std::uint32_t>(stream.size()));
  }

  // The bytes flushed into the output block.
  Bytes output() const;
  std::uint32_t window() const { return window_; }

 private:
  std::uint32_t window_;
  std::uint32_t input_;
  std::uint32_t output_ = 0;
  std::uint32_t output_capacity_ = 0;
};
