// setup's inflate against zlib's on the same raw deflate stream: both decode
// it to the same bytes within the output room, or both refuse it. setup's
// inflate is more lenient in two ways: it does not examine a stored block's
// NLEN, and it takes a code with a single symbol whatever that code's length
// (zlib only one of length 1), so a stream that zlib refuses for its stored
// block lengths or its sets of codes may decode.
// Input: the output room (u16), then the stream.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/zlib_inflate.h"
#include "setup/core/inflate.h"

FUZZ_TARGET(setup_inflate_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t room = input.take_u16();
  const std::span<const std::uint8_t> stream = input.rest();

  std::vector<std::uint8_t> out;
  const std::optional<std::uint64_t> produced =
      inflate(stream, room, [&out](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
      });
  const ZlibInflation expected = zlib_inflate_raw(stream, room);
  const bool lenient = expected.error == "invalid stored block lengths" ||
                       expected.error == "invalid distances set" ||
                       expected.error == "invalid literal/lengths set";
  if (produced.has_value() != expected.bytes.has_value() && !(produced && lenient)) {
    std::fprintf(stderr, "inflate %s a stream that zlib %s (%s)\n",
                 produced ? "decoded" : "refused", expected.bytes ? "decodes" : "refuses",
                 expected.error.c_str());
    std::abort();
  }
  if (produced && (*produced != out.size() || (expected.bytes && out != *expected.bytes))) {
    std::fprintf(stderr, "inflate and zlib decode the stream to different bytes\n");
    std::abort();
  }
  return 0;
}
