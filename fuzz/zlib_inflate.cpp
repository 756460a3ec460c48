#include "fuzz/zlib_inflate.h"

#include <zlib.h>

ZlibInflation zlib_inflate_raw(std::span<const std::uint8_t> stream, std::size_t room) {
  // One byte more than the room: zlib refuses to finish into no room at all,
  // even a stream that gives nothing.
  std::vector<std::uint8_t> out(room + 1);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {std::nullopt, "cannot start zlib"};
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  ZlibInflation inflation;
  if (result == Z_DATA_ERROR && z.msg != nullptr) inflation.error = z.msg;
  inflateEnd(&z);
  if (result == Z_STREAM_END && produced <= room) {
    out.resize(produced);
    inflation.bytes = std::move(out);
  }
  return inflation;
}
