#include "setup/core/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

static_assert(std::endian::native == std::endian::little,
              "the bit reader loads little-endian words");

namespace {

constexpr int kMaxCodeBits = 15;
constexpr std::size_t kWindowBytes = 32u << 10;  // The farthest a match reaches back.
constexpr std::size_t kMaxMatchBytes = 258;
// Room kept free at the end of the output buffer before each symbol: a whole
// match, and the up to seven bytes that the eight-byte copy runs past it.
constexpr std::size_t kSymbolRoom = kMaxMatchBytes + 8;
constexpr int kLiteralLengthSymbols = 288;
constexpr int kDistanceSymbols = 30;

// Codes of up to kFastBits bits are decoded by one table look-up; longer ones
// (rare, as they belong to rare symbols) by walking the canonical code.
constexpr int kFastBits = 10;
constexpr std::uint32_t kFastMask = (1u << kFastBits) - 1;

constexpr std::array<std::uint16_t, 29> lbase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> lext = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> dbase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> dext = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<std::uint8_t, 19> order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: the number of codes of each length, the symbols in
// code order, and the look-up table of the short codes (symbol | length << 9,
// 0 where no code of up to kFastBits bits starts with those bits).
struct Huffman {
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  std::array<std::uint16_t, kLiteralLengthSymbols> symbol{};
  std::array<std::uint16_t, 1u << kFastBits> fast{};
};

std::uint32_t reverse_bits(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) {
    reversed = reversed << 1 | (code & 1);
    code >>= 1;
  }
  return reversed;
}

// Builds the code from the lengths of n symbols. Returns 0 for a complete code
// (or one with no codes at all), the number of unused codes for an incomplete
// one, a negative number for an over-subscribed one (the table is then unusable).
int construct(Huffman& h, const std::uint8_t* lengths, int n) {
  h.count.fill(0);
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  if (h.count[0] == n) {
    h.fast.fill(0);
    return 0;
  }
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left <<= 1;
    left -= h.count[len];
    if (left < 0) return left;
  }

  std::array<std::uint16_t, kMaxCodeBits + 1> offset{};
  std::array<std::uint32_t, kMaxCodeBits + 1> next_code{};
  std::uint32_t code = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    offset[len] = static_cast<std::uint16_t>(offset[len - 1] + (len > 1 ? h.count[len - 1] : 0));
    code = (code + (len > 1 ? h.count[len - 1] : 0)) << 1;
    next_code[len] = code;
  }
  h.fast.fill(0);
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    h.symbol[offset[len]++] = static_cast<std::uint16_t>(s);
    const std::uint32_t assigned = next_code[len]++;
    if (len > kFastBits) continue;
    const std::uint16_t entry = static_cast<std::uint16_t>(s | len << 9);
    for (std::uint32_t i = reverse_bits(assigned, len); i <= kFastMask; i += 1u << len)
      h.fast[i] = entry;
  }
  return left;
}

// The decoder's state. `bitbuf` holds `bitcnt` unread bits of the input, least
// significant first; bits above them are zero or the input's next bits, so a
// look-up may peek past `bitcnt` but a code is only taken when all of its bits
// are there. The output buffer holds the last kWindowBytes of output handed
// to the sink, then the output not yet handed on; `base_` bytes of output lie
// before its start.
class Inflater {
 public:
  Inflater(std::span<const std::uint8_t> in, std::uint64_t max_output, const InflateSink& sink)
      : in_(in.data()),
        in_len_(in.size()),
        buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kInflatePieceBytes)),
        out_(buffer_.get()),
        out_len_(kInflatePieceBytes),
        max_output_(max_output),
        sink_(sink) {}

  std::optional<std::uint64_t> run();

 private:
  void refill();
  // The next n bits (n up to 32), or false when the input has run out.
  bool bits(int n, std::uint32_t& value);
  // The next symbol, or -1 when the input runs out or no code matches.
  int decode(const Huffman& h);
  int decode_slow(const Huffman& h);
  void drop(int n) {
    bitbuf_ >>= n;
    bitcnt_ -= static_cast<unsigned>(n);
  }
  std::uint64_t produced() const { return base_ + out_pos_; }
  // Hands the output not yet handed on to the sink and keeps only the window
  // in the buffer; false when the sink refuses it.
  bool hand_on();
  // Makes room for `bytes` more bytes of output at the end of the buffer.
  bool make_room(std::size_t bytes) { return out_len_ - out_pos_ >= bytes || hand_on(); }
  bool stored();
  bool dynamic();
  bool codes(const Huffman& lencode, const Huffman& distcode);

  const std::uint8_t* in_;
  std::size_t in_len_;
  std::size_t in_pos_ = 0;
  std::uint64_t bitbuf_ = 0;
  unsigned bitcnt_ = 0;
  // Only bytes written are ever read: a match never reaches before the output.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint8_t* out_;
  std::size_t out_len_;
  std::size_t out_pos_ = 0;
  std::size_t handed_on_ = 0;  // Bytes of the buffer the sink has had.
  std::uint64_t base_ = 0;
  std::uint64_t max_output_;
  const InflateSink& sink_;
};

bool Inflater::hand_on() {
  if (out_pos_ > handed_on_ && !sink_(std::span(out_ + handed_on_, out_pos_ - handed_on_)))
    return false;
  const std::size_t keep = std::min(out_pos_, kWindowBytes);
  std::memmove(out_, out_ + out_pos_ - keep, keep);
  base_ += out_pos_ - keep;
  out_pos_ = handed_on_ = keep;
  return true;
}

void Inflater::refill() {
  if (in_len_ - in_pos_ >= 8) {
    std::uint64_t word;
    std::memcpy(&word, in_ + in_pos_, 8);
    bitbuf_ |= word << bitcnt_;
    in_pos_ += (63 - bitcnt_) >> 3;
    bitcnt_ |= 56;
    return;
  }
  while (bitcnt_ <= 56 && in_pos_ < in_len_) {
    bitbuf_ |= static_cast<std::uint64_t>(in_[in_pos_++]) << bitcnt_;
    bitcnt_ += 8;
  }
}

bool Inflater::bits(int n, std::uint32_t& value) {
  if (bitcnt_ < static_cast<unsigned>(n)) {
    refill();
    if (bitcnt_ < static_cast<unsigned>(n)) return false;
  }
  value = static_cast<std::uint32_t>(bitbuf_ & ((1ull << n) - 1));
  drop(n);
  return true;
}

int Inflater::decode_slow(const Huffman& h) {
  // Canonical decoding, one bit at a time: the first bit is the code's most
  // significant one.
  int code = 0;
  int first = 0;
  int index = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    code |= static_cast<int>((bitbuf_ >> (len - 1)) & 1);
    const int count = h.count[len];
    if (code - count < first) {
      if (static_cast<unsigned>(len) > bitcnt_) return -1;
      drop(len);
      return h.symbol[index + (code - first)];
    }
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -1;
}

inline int Inflater::decode(const Huffman& h) {
  if (bitcnt_ < kMaxCodeBits) refill();
  const std::uint16_t entry = h.fast[bitbuf_ & kFastMask];
  const unsigned len = entry >> 9;
  if (len == 0) return decode_slow(h);
  if (len > bitcnt_) return -1;
  drop(static_cast<int>(len));
  return entry & 0x1FF;
}

bool Inflater::stored() {
  // Go to the next byte boundary and hand the whole bytes still in the bit
  // buffer back to the input.
  drop(static_cast<int>(bitcnt_ & 7));
  in_pos_ -= bitcnt_ >> 3;
  bitbuf_ = 0;
  bitcnt_ = 0;
  if (in_len_ - in_pos_ < 4) return false;
  std::size_t len = static_cast<std::size_t>(in_[in_pos_] | in_[in_pos_ + 1] << 8);
  in_pos_ += 4;  // LEN and NLEN; NLEN is not examined.
  if (in_len_ - in_pos_ < len || max_output_ - produced() < len) return false;
  while (len > 0) {
    if (!make_room(1)) return false;
    const std::size_t piece = std::min(len, out_len_ - out_pos_);
    std::memcpy(out_ + out_pos_, in_ + in_pos_, piece);
    in_pos_ += piece;
    out_pos_ += piece;
    len -= piece;
  }
  return true;
}

bool Inflater::codes(const Huffman& lencode, const Huffman& distcode) {
  for (;;) {
    if (bitcnt_ < 48) refill();
    if (!make_room(kSymbolRoom)) return false;
    const int symbol = decode(lencode);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (produced() == max_output_) return false;
      out_[out_pos_++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    if (symbol == 256) return true;
    const int length_index = symbol - 257;
    if (length_index >= 29) return false;
    std::uint32_t extra = 0;
    if (!bits(lext[length_index], extra)) return false;
    const std::size_t len = lbase[length_index] + extra;

    const int distance_symbol = decode(distcode);
    if (distance_symbol < 0 || distance_symbol >= kDistanceSymbols) return false;
    if (!bits(dext[distance_symbol], extra)) return false;
    const std::size_t dist = dbase[distance_symbol] + extra;
    if (dist > produced() || len > max_output_ - produced()) return false;

    std::uint8_t* dst = out_ + out_pos_;
    const std::uint8_t* src = dst - dist;
    out_pos_ += len;
    if (dist >= 8 && out_len_ - out_pos_ >= 8) {
      // Eight bytes at a time may run up to seven bytes past the copy; they
      // lie inside the buffer (see kSymbolRoom) and are overwritten by what
      // follows.
      const std::uint8_t* end = dst + len;
      do {
        std::memcpy(dst, src, 8);
        dst += 8;
        src += 8;
      } while (dst < end);
    } else if (dist == 1) {
      std::memset(dst, *src, len);
    } else {
      for (std::size_t i = 0; i < len; ++i) dst[i] = src[i];
    }
  }
}

struct FixedCodes {
  Huffman lencode;
  Huffman distcode;
  FixedCodes() {
    std::array<std::uint8_t, kLiteralLengthSymbols> lengths{};
    for (int s = 0; s < 144; ++s) lengths[s] = 8;
    for (int s = 144; s < 256; ++s) lengths[s] = 9;
    for (int s = 256; s < 280; ++s) lengths[s] = 7;
    for (int s = 280; s < kLiteralLengthSymbols; ++s) lengths[s] = 8;
    construct(lencode, lengths.data(), kLiteralLengthSymbols);
    lengths.fill(5);
    construct(distcode, lengths.data(), kDistanceSymbols);
  }
};

int count_codes(const std::uint8_t* lengths, int n) {
  int codes = 0;
  for (int s = 0; s < n; ++s) codes += lengths[s] != 0 ? 1 : 0;
  return codes;
}

bool Inflater::dynamic() {
  std::uint32_t hlit = 0;
  std::uint32_t hdist = 0;
  std::uint32_t hclen = 0;
  if (!bits(5, hlit) || !bits(5, hdist) || !bits(4, hclen)) return false;
  const int nlen = static_cast<int>(hlit) + 257;
  const int ndist = static_cast<int>(hdist) + 1;
  const int ncode = static_cast<int>(hclen) + 4;
  if (nlen > 286 || ndist > kDistanceSymbols) return false;

  std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};
  for (int index = 0; index < ncode; ++index) {
    std::uint32_t value = 0;
    if (!bits(3, value)) return false;
    lengths[order[index]] = static_cast<std::uint8_t>(value);
  }
  Huffman lencode;
  if (construct(lencode, lengths.data(), 19) != 0) return false;

  lengths.fill(0);
  int index = 0;
  while (index < nlen + ndist) {
    const int symbol = decode(lencode);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[index++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    std::uint32_t times = 0;
    if (symbol == 16) {
      if (index == 0) return false;
      repeated = lengths[index - 1];
      if (!bits(2, times)) return false;
      times += 3;
    } else if (symbol == 17) {
      if (!bits(3, times)) return false;
      times += 3;
    } else {
      if (!bits(7, times)) return false;
      times += 11;
    }
    if (index + static_cast<int>(times) > nlen + ndist) return false;
    while (times-- > 0) lengths[index++] = repeated;
  }
  if (lengths[256] == 0) return false;

  const int lenleft = construct(lencode, lengths.data(), nlen);
  if (lenleft < 0 || (lenleft > 0 && count_codes(lengths.data(), nlen) != 1)) return false;
  Huffman distcode;
  const int distleft = construct(distcode, lengths.data() + nlen, ndist);
  if (distleft < 0 || (distleft > 0 && count_codes(lengths.data() + nlen, ndist) != 1))
    return false;
  return codes(lencode, distcode);
}

std::optional<std::uint64_t> Inflater::run() {
  for (;;) {
    std::uint32_t last = 0;
    std::uint32_t type = 0;
    if (!bits(1, last) || !bits(2, type)) return std::nullopt;
    bool ok = false;
    if (type == 0) {
      ok = stored();
    } else if (type == 1) {
      static const FixedCodes fixed;
      ok = codes(fixed.lencode, fixed.distcode);
    } else if (type == 2) {
      ok = dynamic();
    }
    if (!ok) return std::nullopt;
    if (last != 0) {
      if (!hand_on()) return std::nullopt;
      return produced();
    }
  }
}

}  // namespace

std::optional<std::uint64_t> inflate(std::span<const std::uint8_t> in, std::uint64_t max_output,
                                     const InflateSink& sink) {
  return Inflater(in, max_output, sink).run();
}
