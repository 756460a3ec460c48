/*
 * Compresses a whole buffer in one zlib call and builds two kinds of seeded input to feed it. The
 * generators keep no state between calls: their random engine is local, so size and seed alone
 * choose the bytes.
 */
#include "tests/support/deflate_data.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string_view>

Bytes zlib_deflate(const Bytes& data, int level, int strategy) {
  z_stream stream{};
  // Negative window bits ask zlib for a bare stream, without the zlib header and checksum.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // Room for the worst case lets a single Z_FINISH call reach Z_STREAM_END.
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

Bytes text_like_bytes(std::size_t size, std::uint32_t seed) {
  static constexpr std::array<std::string_view, 24> words = {
      "the ",    "ship ",  "station ", "of ",   "and ", "a ",       "pilot ", "cargo ",
      "trade ",  "route ", "sector ",  "is ",   "to ",  "orbit ",   "moon ",  "planet ",
      "signal ", "dock ",  "fuel ",    "crew ", "\n",   "Velmora ", "was ",   "quiet "};
  std::mt19937 random(seed);
  // Index 0 comes up with chance 0.18 and later words ever more rarely; draws past the table fall
  // on its last word.
  std::geometric_distribution<std::size_t> pick(0.18);
  Bytes out;
  while (out.size() < size) {
    const std::string_view word = words[std::min(pick(random), words.size() - 1)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

Bytes picture_like_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-2, 2);
  Bytes out(size);
  constexpr std::size_t kWidth = 640;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t x = i % kWidth;
    const std::size_t y = i / kWidth;
    // At x=100, y=70 the ramp gives 12+17=29 and the block (1+1)%3=2 adds 128, so 157 before
    // noise.
    const int shade = static_cast<int>((x / 8 + y / 4) % 64) + ((x / 80 + y / 60) % 3) * 64;
    out[i] = static_cast<std::uint8_t>(std::clamp(shade + noise(random), 0, 255));
  }
  return out;
}
