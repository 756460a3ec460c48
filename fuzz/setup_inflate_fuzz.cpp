// setup's inflate against zlib's on the same raw deflate stream.
// Input: the output room (u16), then the stream.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/zlib_inflate.h"
#include "setup/core/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t room = input.take_u16();
  const std::span<const std::uint8_t> stream = input.rest();

  std::vector<std::uint8_t> out(room);
  const std::optional<std::size_t> produced = inflate(stream, out);
  const std::optional<std::vector<std::uint8_t>> expected = zlib_inflate_raw(stream, room);
  if (produced.has_value() != expected.has_value()) {
    std::fprintf(stderr, "inflate %s a stream that zlib %s\n", produced ? "decoded" : "refused",
                 expected ? "decodes" : "refuses");
    std::abort();
  }
  if (produced && !std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*produced),
                              expected->begin(), expected->end())) {
    std::fprintf(stderr, "inflate and zlib decode the stream to different bytes\n");
    std::abort();
  }
  return 0;
}
