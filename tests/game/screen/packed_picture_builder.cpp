/*
 * Builds packed pictures for the decoder tests and decodes them independently. An encoder cuts an
 * image into runs of one colour, picks a code for each piece and sends it through a stream class
 * to BitWriter; packed_picture then puts the four header bytes in front. The code constants drive
 * both the streams and the tables written by poke_code_tables, so the tables must be in memory
 * before a game decoder reads such a stream.
 */
#include "tests/game/screen/packed_picture_builder.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "runtime/machine/guest_memory.h"

namespace packed_test {

namespace {

// A code: its value and its length in bits.
struct PrefixCodeBits {
  // Held in the low `bits` bits with leading zeros counted, so {1, 4} is the code 0001.
  std::uint32_t value;
  int bits;
};

// The tests' kind-1 codes, in the order delta pixel, delta run, high pair,
// base run, high run, long run, width run, and the decoders' actions.
constexpr PrefixCodeBits kPrefixCodes[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {0, 6}};
constexpr std::uint32_t kPrefixMemoryActionAddresses[] = {0x4335BC, 0x433570, 0x433535, 0x43350E,
                                                          0x4334CA, 0x43348F, 0x433471};
constexpr std::uint32_t kPrefixFrameActionAddresses[] = {0x4339BA, 0x43397B, 0x43394A, 0x43392B,
                                                         0x4338F7, 0x4338C4, 0x4338AE};
// The tests' kind-2 codes, in the order base run, single pixel, short run,
// long run, and the decoders' actions.
constexpr std::uint32_t kTwoBitCodes[] = {3, 2, 1, 0};
constexpr std::uint32_t kTwoBitMemoryActionAddresses[] = {0x4332B2, 0x4332D4, 0x4332E7, 0x433344};
constexpr std::uint32_t kTwoBitFrameActionAddresses[] = {0x4336A1, 0x4336C2, 0x4336E9, 0x433718};

// The table is indexed by the next six stream bits, so a shorter code owns every index that begins
// with it. Code 001 starts at 1 << 3 = 8 and fills entries 8 to 15. The seven codes fill 32 + 16 +
// 8 + 4 + 2 + 1 + 1 = 64 entries, each written once.
void poke_prefix_table(std::uint32_t table, const std::uint32_t (&actions)[7]) {
  for (std::size_t action = 0; action < 7; ++action) {
    const PrefixCodeBits code = kPrefixCodes[action];
    const std::uint32_t first = code.value << (6 - code.bits);
    const std::uint32_t entries = 1u << (6 - code.bits);
    for (std::uint32_t index = first; index < first + entries; ++index)
      wr32(table + 4 * index, actions[action]);
  }
}

// Every code here is two bits long, so the code itself is the index and no entry is repeated.
void poke_two_bit_table(std::uint32_t table, const std::uint32_t (&actions)[4]) {
  for (std::size_t action = 0; action < 4; ++action)
    wr32(table + 4 * kTwoBitCodes[action], actions[action]);
}

// `action` is a position in kPrefixCodes; the numbers 0 to 6 passed by PrefixStream depend on that
// order.
void put_code(BitWriter& writer, std::size_t action) {
  writer.put(kPrefixCodes[action].value, kPrefixCodes[action].bits);
}

}  // namespace

// The tables lie end to end: 64 entries of 4 bytes take 0x100 bytes, and a two-bit table takes
// 0x10.
void poke_code_tables() {
  poke_prefix_table(0x503F88, kPrefixMemoryActionAddresses);
  poke_prefix_table(0x504088, kPrefixFrameActionAddresses);
  poke_two_bit_table(0x504188, kTwoBitMemoryActionAddresses);
  poke_two_bit_table(0x504198, kTwoBitFrameActionAddresses);
}

// Bits of `value` above `bits` are dropped without notice. On an empty writer, put(1, 3) writes 0,
// 0, 1 and leaves the byte 0x20.
void BitWriter::put(std::uint32_t value, int bits) {
  for (int bit = bits - 1; bit >= 0; --bit) {
    // used_ starts at 8, so the first bit also opens a byte, and bytes_.back() is not reached on
    // an empty vector.
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> bit) & 1) << (7 - used_));
    ++used_;
  }
}

// `m` is the colour step less one, so two bits cover steps of 1 to 4.
void PrefixStream::delta_pixel(bool down, std::uint32_t m) {
  put_code(writer_, 0);
  writer_.put(down, 1);
  writer_.put(m, 2);
}
// Steps of 1 or 2 and lengths of 1 to 8. delta_run(false, 0, 4) gives 01 0 0 011, seven bits.
// Lengths are stored less one here and in the other runs, so a length of 9 would be cut to 000 and
// read back as 1.
void PrefixStream::delta_run(bool down, std::uint32_t m, std::uint32_t length) {
  put_code(writer_, 1);
  writer_.put(down, 1);
  writer_.put(m, 1);
  writer_.put(length - 1, 3);
}
// `v` is the colour less 0x80, which leaves seven bits; the length is 1 or 2.
void PrefixStream::high_pair(std::uint32_t v, std::uint32_t length) {
  put_code(writer_, 2);
  writer_.put(v, 7);
  writer_.put(length - 1, 1);
}
void PrefixStream::base_run(std::uint32_t length) {
  put_code(writer_, 3);
  writer_.put(length - 1, 5);
}
void PrefixStream::high_run(std::uint32_t v, std::uint32_t length) {
  put_code(writer_, 4);
  writer_.put(v, 7);
  writer_.put(length - 1, 4);
}
void PrefixStream::long_run(std::uint8_t colour, std::uint32_t length) {
  put_code(writer_, 5);
  writer_.put(colour, 8);
  writer_.put(length - 1, 8);
}
// No length is stored, as the reader supplies the picture's width. The extra bit must still be
// written, because the reader takes one and would otherwise lose its place.
void PrefixStream::width_run() {
  put_code(writer_, 6);
  writer_.put(0, 1);
}

// The eight bits after the code hold the length, 1 to 256, where the other three codes hold a
// colour.
void TwoBitStream::base_run(std::uint32_t length) {
  writer_.put(kTwoBitCodes[0], 2);
  writer_.put(length - 1, 8);
}
void TwoBitStream::single_pixel(std::uint8_t colour) {
  writer_.put(kTwoBitCodes[1], 2);
  writer_.put(colour, 8);
}
void TwoBitStream::short_run(std::uint8_t colour, std::uint32_t length) {
  writer_.put(kTwoBitCodes[2], 2);
  writer_.put(colour, 8);
  writer_.put(length - 1, 3);
}
void TwoBitStream::long_run(std::uint8_t colour, std::uint32_t length) {
  writer_.put(kTwoBitCodes[3], 2);
  writer_.put(colour, 8);
  writer_.put(length - 1, 8);
}

namespace {

// The pixels equal to pixels[at] from `at` on.
std::size_t same_pixels_from(const Bytes& pixels, std::size_t at) {
  // An `at` equal to the size gives 0, since the bound is tested before the pixel is read.
  std::size_t end = at;
  while (end < pixels.size() && pixels[end] == pixels[at]) ++end;
  return end - at;
}

// Codes `colour` (not the base colour) for up to `left` pixels after the
// current colour; answers the pixels coded.
std::uint32_t code_colour(PrefixStream& stream, std::uint8_t current, std::uint8_t colour,
                          std::size_t left) {
  // Both distances wrap at 256, as the decoder's 8-bit sum does: from 0xFF to 0x01 is up 2. When
  // the colour is already current both are 0, so the rest of a long run skips the delta codes and
  // is coded as a literal.
  const auto up = static_cast<std::uint8_t>(colour - current);
  const auto down = static_cast<std::uint8_t>(current - colour);
  if (up >= 1 && up <= 2 && left >= 2) {
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(left, 8));
    stream.delta_run(false, up - 1u, length);
    return length;
  }
  if (down >= 1 && down <= 2 && left >= 2) {
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(left, 8));
    stream.delta_run(true, down - 1u, length);
    return length;
  }
  if (up >= 1 && up <= 4) return stream.delta_pixel(false, up - 1u), 1;
  if (down >= 1 && down <= 4) return stream.delta_pixel(true, down - 1u), 1;
  // A high pair takes 11 bits against 16 for a high run, so it is tried first for one or two
  // pixels.
  if (colour >= 0x80 && left <= 2) {
    stream.high_pair(colour - 0x80u, static_cast<std::uint32_t>(left));
    return static_cast<std::uint32_t>(left);
  }
  if (colour >= 0x80) {
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(left, 16));
    stream.high_run(colour - 0x80u, length);
    return length;
  }
  const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(left, 256));
  stream.long_run(colour, length);
  return length;
}

}  // namespace

Bytes encode_prefix_coded(const Bytes& pixels, std::int32_t width, std::uint8_t base) {
  PrefixStream stream;
  // Must equal the starting colour in for_each_reference_run, or the first delta would decode to
  // another colour.
  std::uint8_t current = 0xFF;
  for (std::size_t at = 0; at < pixels.size();) {
    const std::uint8_t colour = pixels[at];
    std::size_t left = same_pixels_from(pixels, at);
    while (left > 0) {
      std::size_t coded = 0;
      if (colour != base) {
        coded = code_colour(stream, current, colour, left);
      } else if (width > 0 && left >= static_cast<std::size_t>(width)) {
        // With width 20, a base run of 70 pixels becomes three width runs and a base run of 10.
        // The test for a positive width matters: a width of 0 would code no pixels and the loop
        // would not end.
        stream.width_run();
        coded = static_cast<std::size_t>(width);
      } else {
        coded = std::min<std::size_t>(left, 32);
        stream.base_run(static_cast<std::uint32_t>(coded));
      }
      // Base and width runs change the decoder's current colour too, so the next delta is measured
      // from the base.
      current = colour;
      left -= coded;
      at += coded;
    }
  }
  return stream.bytes();
}

Bytes encode_two_bit(const Bytes& pixels, std::uint8_t base) {
  TwoBitStream stream;
  for (std::size_t at = 0; at < pixels.size();) {
    const std::uint8_t colour = pixels[at];
    // A run of 300 pixels is coded as 256 and then, on the next pass, 44.
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(same_pixels_from(pixels, at), 256));
    if (colour == base)
      stream.base_run(length);
    else if (length == 1)
      stream.single_pixel(colour);
    else if (length <= 8)
      stream.short_run(colour, length);
    else
      stream.long_run(colour, length);
    at += length;
  }
  return stream.bytes();
}

Bytes packed_picture(std::uint16_t kind, std::uint8_t parameter, const Bytes& data,
                     std::uint8_t unexamined) {
  Bytes picture{parameter, unexamined, static_cast<std::uint8_t>(kind),
                static_cast<std::uint8_t>(kind >> 8)};
  picture.insert(picture.end(), data.begin(), data.end());
  return picture;
}

// The distance is the whole data of the picture, copied in the host's byte order.
Bytes alias_picture(std::uint32_t distance, std::uint8_t parameter) {
  Bytes data(4);
  std::memcpy(data.data(), &distance, 4);
  return packed_picture(3, parameter, data);
}

Bytes reference_decode(const Bytes& picture, std::int32_t width, std::int32_t height) {
  // Multiplied in 64 bits so that large sizes do not overflow; a negative product gives an empty
  // bitmap.
  const std::int64_t pixels = std::int64_t{width} * height;
  Bytes bitmap(static_cast<std::size_t>(std::max<std::int64_t>(pixels, 0)));
  std::size_t at = 0;
  for_each_reference_run(picture, pixels, width, [&](std::uint8_t colour, std::int64_t length) {
    // The last run may pass the end, so it is cut to the room left. If a run of no pixels stops
    // the decoding early, the rest stays 0.
    const std::size_t count = std::min(static_cast<std::size_t>(length), bitmap.size() - at);
    std::memset(bitmap.data() + at, colour, count);
    at += count;
  });
  return bitmap;
}

Bytes random_image(std::uint32_t seed, std::int32_t width, std::int32_t height, std::uint8_t base) {
  // The raw generator with a remainder gives the same image for a seed on every standard library,
  // which the library's distributions do not promise.
  std::mt19937 random(seed);
  const auto below = [&random](std::uint32_t n) {
    return static_cast<std::uint32_t>(random() % n);
  };
  Bytes pixels;
  const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::uint8_t colour = 0x40;
  while (pixels.size() < size) {
    const std::uint32_t shape = below(10);
    // Half the runs are 1 to 4 pixels, three in ten are 5 to 40, and the rest 41 to 340, long
    // enough to pass the 256-pixel limit of a single code.
    const std::uint32_t length = shape < 5   ? 1 + below(4)
                                 : shape < 8 ? 5 + below(36)
                                             : 41 + below(300);
    // The second kind moves the colour by 1 to 4 up or down, within reach of the delta codes.
    const std::uint32_t kind = below(3);
    if (kind == 0)
      colour = base;
    else if (kind == 1)
      colour =
          static_cast<std::uint8_t>(colour + (below(2) != 0 ? 1 + below(4) : 0u - 1 - below(4)));
    else
      colour = static_cast<std::uint8_t>(below(256));
    pixels.insert(pixels.end(), std::min<std::size_t>(length, size - pixels.size()), colour);
  }
  return pixels;
}

}  // namespace packed_test
