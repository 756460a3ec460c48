// Compressed pictures made by the tests: a prefix code of the tests' own for
// kind 1 and a 2-bit code for kind 2, written into the data image's code
// tables with the decoders' action addresses; an MSB-first bit writer with
// a writer of each code; encoders of whole images; and a plain host decoder
// of the same streams, the reference that the decoders are held against.
#pragma once

#include <cstdint>
#include <vector>

namespace packed_test {

using Bytes = std::vector<std::uint8_t>;

// Pokes the four code tables: every entry names the action that the tests'
// code of its index selects.
void poke_code_tables();

// Stream bits, most significant first, each byte filled from its top bit.
class BitWriter {
 public:
  void put(std::uint32_t value, int bits);
  const Bytes& bytes() const { return bytes_; }
  std::size_t bit_count() const { return 8 * bytes_.size() - static_cast<std::size_t>(8 - used_); }

 private:
  Bytes bytes_;
  int used_ = 8;  // bits of the last byte in use
};

// The codes of a kind-1 stream with their payloads; lengths count pixels.
class PrefixStream {
 public:
  void delta_pixel(bool down, std::uint32_t m);
  void delta_run(bool down, std::uint32_t m, std::uint32_t length);
  void high_pair(std::uint32_t v, std::uint32_t length);
  void base_run(std::uint32_t length);
  void high_run(std::uint32_t v, std::uint32_t length);
  void long_run(std::uint8_t colour, std::uint32_t length);
  void width_run();
  const Bytes& bytes() const { return writer_.bytes(); }
  std::size_t bit_count() const { return writer_.bit_count(); }

 private:
  BitWriter writer_;
};

// The codes of a kind-2 stream.
class TwoBitStream {
 public:
  void base_run(std::uint32_t length);
  void single_pixel(std::uint8_t colour);
  void short_run(std::uint8_t colour, std::uint32_t length);
  void long_run(std::uint8_t colour, std::uint32_t length);
  const Bytes& bytes() const { return writer_.bytes(); }
  std::size_t bit_count() const { return writer_.bit_count(); }

 private:
  BitWriter writer_;
};

// The stream of an image (width x height pixels, row after row) as kind 1:
// runs of the base colour as base runs, and width runs where a run holds a
// width; other colours by the shortest code that gives them.
Bytes encode_prefix_coded(const Bytes& pixels, std::int32_t width, std::uint8_t base);
// The same as kind 2.
Bytes encode_two_bit(const Bytes& pixels, std::uint8_t base);

// A picture: the header (parameter, a byte not examined, kind) and the data.
Bytes packed_picture(std::uint16_t kind, std::uint8_t parameter, const Bytes& data,
                     std::uint8_t unexamined = 0);
// A kind-3 picture whose target lies `distance` bytes before it.
Bytes alias_picture(std::uint32_t distance, std::uint8_t parameter = 0);

// The stream of a picture read bit by bit, most significant first; the
// bytes past its end read as 0.
class ReferenceBits {
 public:
  explicit ReferenceBits(const Bytes& picture) : picture_(picture) {}
  // The next `bits` bits (1 to 25) as a number, taken from the stream.
  std::uint32_t take(int bits) {
    for (; available_ < bits; available_ += 8)
      window_ = window_ << 8 | (next_ < picture_.size() ? picture_[next_++] : 0u);
    available_ -= bits;
    return static_cast<std::uint32_t>(window_ >> available_) & ((1u << bits) - 1);
  }
  // Counts 0 bits up to the first 1 bit (taken) or to `limit` 0 bits.
  int zeros_before_one(int limit) {
    int zeros = 0;
    while (zeros < limit && take(1) == 0) ++zeros;
    return zeros;
  }

 private:
  const Bytes& picture_;
  std::size_t next_ = 4;  // the data follows the header
  std::uint64_t window_ = 0;
  int available_ = 0;
};

// Calls `run(colour, length)` for each run of a kind-1 or kind-2 picture as
// the format defines it (with the tests' codes), until `pixels` pixels are
// given; a run of no pixels ends it.
template <typename RunSink>
void for_each_reference_run(const Bytes& picture, std::int64_t pixels, std::int32_t width,
                            RunSink run) {
  ReferenceBits bits(picture);
  const std::uint8_t base = picture.at(0);
  const bool prefix_coded = picture.at(2) == 1;
  std::uint8_t current = 0xFF;
  while (pixels > 0) {
    std::uint8_t colour = 0;
    std::int64_t length = 1;
    if (prefix_coded) {
      // Codes 1, 01, 001, 0001, 00001, 000001 and 000000.
      switch (bits.zeros_before_one(6)) {
        case 0: {  // delta pixel
          const bool down = bits.take(1) != 0;
          const std::uint32_t step = 1 + bits.take(2);
          colour = current = static_cast<std::uint8_t>(down ? current - step : current + step);
          break;
        }
        case 1: {  // delta run
          const bool down = bits.take(1) != 0;
          const std::uint32_t step = 1 + bits.take(1);
          colour = current = static_cast<std::uint8_t>(down ? current - step : current + step);
          length = 1 + bits.take(3);
          break;
        }
        case 2:  // high pair
          colour = current = static_cast<std::uint8_t>(0x80 + bits.take(7));
          length = 1 + bits.take(1);
          break;
        case 3:  // base run
          colour = current = base;
          length = 1 + bits.take(5);
          break;
        case 4:  // high run
          colour = current = static_cast<std::uint8_t>(0x80 + bits.take(7));
          length = 1 + bits.take(4);
          break;
        case 5:  // long run
          colour = current = static_cast<std::uint8_t>(bits.take(8));
          length = 1 + bits.take(8);
          break;
        default:  // width run; one bit not examined
          bits.take(1);
          colour = current = base;
          length = width;
          break;
      }
    } else {
      // Codes 11 base run, 10 single pixel, 01 short run, 00 long run.
      const std::uint32_t code = bits.take(2);
      const std::uint32_t payload = bits.take(8);
      colour = code == 3 ? base : static_cast<std::uint8_t>(payload);
      length = code == 3   ? 1 + payload
               : code == 2 ? 1
               : code == 1 ? 1 + bits.take(3)
                           : 1 + bits.take(8);
    }
    if (length <= 0) return;
    run(colour, length);
    pixels -= length;
  }
}
// The host decoder: the bitmap pixels that a picture of kind 1 or 2 decodes
// to, the runs cut at the end.
Bytes reference_decode(const Bytes& picture, std::int32_t width, std::int32_t height);

// Images for the round trips: runs of random colours and lengths, long and
// short, a third of them in the base colour.
Bytes random_image(std::uint32_t seed, std::int32_t width, std::int32_t height, std::uint8_t base);

}  // namespace packed_test
