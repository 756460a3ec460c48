/*
 * Checks inflate against streams from zlib and against blocks written bit by bit. Most tests go
 * through inflate_to, which gathers the pieces handed to the sink and turns a failure into an
 * empty optional. BitWriter, canonical_codes and dynamic_header build the blocks that zlib would
 * not produce, such as incomplete codes or repeats with nothing to repeat. The size passed in is
 * an upper limit on the output, and exceeding it is a failure.
 */
#include "setup/core/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"

namespace {

// Inflates at most `size` bytes, gathering the pieces; nothing on failure.
std::optional<Bytes> inflate_to(const Bytes& stream, std::size_t size) {
  Bytes out;
  const std::optional<std::uint64_t> produced =
      inflate(stream, size, [&out](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
      });
  if (!produced) return std::nullopt;
  // The count returned has to agree with what the sink was given, and this is checked on each
  // successful call.
  EXPECT_EQ(*produced, out.size());
  return out;
}

// Writes DEFLATE bit fields: values least significant bit first, Huffman
// codes most significant bit first.
class BitWriter {
 public:
  // The lowest bit goes out first: bits(2, 2) writes 0 and then 1.
  BitWriter& bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }
  // The highest bit goes out first: code(1, 7) writes six zeros and then a 1. A Huffman code sent
  // through bits() would arrive reversed.
  BitWriter& code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    return *this;
  }
  Bytes bytes() const { return out_; }

 private:
  // Fills each byte from its lowest bit up and starts a new one when the last is full. Bits not
  // reached stay 0, so a stream is padded with zeros. For example, the bits 1, 0, 1 that open a
  // final dynamic block give 0x05.
  void put(std::uint32_t bit) {
    if (used_ == 0) out_.push_back(0);
    out_.back() = static_cast<std::uint8_t>(out_.back() | bit << used_);
    used_ = (used_ + 1) % 8;
  }
  Bytes out_;
  int used_ = 0;
};

// Canonical codes for a list of lengths, as DEFLATE assigns them.
std::vector<std::uint32_t> canonical_codes(const std::vector<int>& lengths) {
  // Counts the codes of each length, works out the first code of each length, then hands codes out
  // in symbol order. Lengths must be 0 to 15. With lengths 1, 2 and 2 the first codes are 0 for
  // length 1 and (0 + 1) << 1 = 2 for length 2, so the symbols get 0, 10 and 11 in binary.
  std::vector<int> count(16, 0);
  for (const int length : lengths) ++count[static_cast<std::size_t>(length)];
  // Length 0 means that a symbol is unused. Left in the count, such symbols would push up the
  // first code of every length.
  count[0] = 0;
  std::vector<std::uint32_t> next(16, 0);
  std::uint32_t code = 0;
  for (std::size_t bits = 1; bits < 16; ++bits) {
    code = (code + static_cast<std::uint32_t>(count[bits - 1])) << 1;
    next[bits] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[static_cast<std::size_t>(lengths[s])]++;
  }
  return codes;
}

// The header of a final dynamic block whose code lengths are sent plainly:
// every code-length symbol 0..15 has a 4-bit code (a complete code).
BitWriter dynamic_header(const std::vector<int>& literal_lengths,
                         const std::vector<int>& distance_lengths) {
  // The caller gives at least 257 literal/length entries and one distance entry, since the counts
  // are sent less 257 and less 1. The block's data is then appended to the writer that is
  // returned.
  BitWriter w;
  w.bits(1, 1).bits(2, 2);
  w.bits(static_cast<std::uint32_t>(literal_lengths.size() - 257), 5);
  w.bits(static_cast<std::uint32_t>(distance_lengths.size() - 1), 5);
  // The count is sent less 4, so 15 stands for 19.
  w.bits(15, 4);  // All 19 code-length code lengths follow.
  static constexpr int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
  // Sixteen codes of 4 bits use up all 16 patterns. The repeat symbols 16, 17 and 18 get no code,
  // so each length has to be written out.
  for (const int symbol : order) w.bits(symbol < 16 ? 4 : 0, 3);
  // With equal lengths the canonical codes count up from 0, so the code for a length is the length
  // itself.
  for (const int length : literal_lengths) w.code(static_cast<std::uint32_t>(length), 4);
  for (const int length : distance_lengths) w.code(static_cast<std::uint32_t>(length), 4);
  return w;
}

}  // namespace

TEST(Inflate, DecodesEveryKindOfZlibStreamByteForByte) {
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"text", text_like_bytes(300000, 1)},
      {"picture", picture_like_bytes(200000, 2)},
      {"random",
       [] {
         Bytes b(70000);
         // The fixed seed gives the same bytes on every run.
         std::mt19937 random(3);
         for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
         return b;
       }()},
      {"zeros", Bytes(100000, 0)},
      {"one byte", Bytes{42}},
      {"empty", Bytes{}}};
  const std::pair<const char*, int> strategies[] = {{"default", Z_DEFAULT_STRATEGY},
                                                    {"fixed", Z_FIXED},
                                                    {"huffman only", Z_HUFFMAN_ONLY},
                                                    {"rle", Z_RLE}};
  for (const auto& [kind, data] : inputs) {
    // Level 0 makes stored blocks. One of them holds at most 65535 bytes, so the larger inputs
    // also test going from block to block.
    for (const int level : {0, 1, 6, 9}) {
      for (const auto& [strategy_name, strategy] : strategies) {
        SCOPED_TRACE(std::string(kind) + " level " + std::to_string(level) + " " + strategy_name);
        // The limit given below is the exact size of the data, so one byte too many would fail as
        // well.
        const Bytes stream = zlib_deflate(data, level, strategy);
        EXPECT_EQ(inflate_to(stream, data.size()), data);
      }
    }
  }
}

TEST(Inflate, HandsItsOutputOnInPiecesAndStopsWhenTheSinkRefuses) {
  const Bytes data = text_like_bytes((1 << 20) + 12345, 8);
  const Bytes stream = zlib_deflate(data, 9, Z_DEFAULT_STRATEGY);
  Bytes gathered;
  int pieces = 0;
  const auto produced = inflate(stream, data.size(), [&](std::span<const std::uint8_t> piece) {
    EXPECT_LE(piece.size(), kInflatePieceBytes);
    gathered.insert(gathered.end(), piece.begin(), piece.end());
    // Counts the piece and, as the count is then above 0, tells inflate to go on.
    return ++pieces > 0;
  });
  EXPECT_EQ(produced, data.size());
  EXPECT_EQ(gathered, data) << "matches reach back across the pieces";
  EXPECT_GT(pieces, 4);

  int offered = 0;
  EXPECT_FALSE(inflate(stream, data.size(), [&](std::span<const std::uint8_t>) {
                 // Accepts the first piece and refuses the second. The count staying at 2 shows
                 // that the sink is not called again after a refusal.
                 return ++offered < 2;
               }).has_value());
  EXPECT_EQ(offered, 2);
}

TEST(Inflate, RefusesOutputBeyondTheBufferAndReportsShortOutput) {
  const Bytes data = text_like_bytes(5000, 4);
  const Bytes stream = zlib_deflate(data, 6, Z_DEFAULT_STRATEGY);
  // One byte short of room makes the whole call fail instead of giving a shortened result.
  EXPECT_FALSE(inflate_to(stream, data.size() - 1).has_value());
  // Spare room is no error: the limit is 5010, and the 5000 bytes there are come back.
  const auto longer = inflate_to(stream, data.size() + 10);
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->size(), data.size());
}

TEST(Inflate, FailsOnEveryTruncationAndIgnoresBytesAfterTheFinalBlock) {
  const Bytes data = text_like_bytes(3000, 5);
  const Bytes stream = zlib_deflate(data, 9, Z_DEFAULT_STRATEGY);
  // Runs from the empty stream to one lacking just its last byte. None of them may pass for a
  // complete result, however much output came before the cut.
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    EXPECT_FALSE(inflate_to(
        Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), data.size()))
        << "cut at " << cut;
  }
  Bytes padded = stream;
  padded.insert(padded.end(), {0xFF, 0x13, 0x37});
  EXPECT_EQ(inflate_to(padded, data.size()), data);
}

TEST(Inflate, StoredBlocksCheckTheirLengthButNotItsComplement) {
  // The first byte marks a final stored block, and the length 3 follows, low byte first. Its
  // complement would be 0xFFFC; the zeros here are accepted.
  const Bytes wrong_nlen = {0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
  EXPECT_EQ(inflate_to(wrong_nlen, 3), bytes_of("abc"));
  // Here the complement of 5 is right, but only 3 bytes follow, so the block asks for more input
  // than there is.
  const Bytes past_input = {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b', 'c'};
  EXPECT_FALSE(inflate_to(past_input, 5).has_value());
  EXPECT_FALSE(inflate_to(wrong_nlen, 2).has_value()) << "more than the output holds";
}

// In the fixed code 'a' is 0x30 + 0x61 = 0x91, written first so that the distance symbol is what
// fails, and 286 is 0xC0 + 6. The counts of 30 stand for 287 literal/length and 31 distance codes,
// each one too many. The lengths 1 and 2 fill only 1/2 + 1/4 of the code space, while three of
// length 1 ask for 3/2.
TEST(Inflate, RefusesMalformedBlocks) {
  // Fixed codes: literal/length 257 is the 7-bit code 0000001, distance 0 the
  // 5-bit code 00000; end of block is 0000000.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty input", {}},
      {"block type 3", {0x07}},
      {"match before the start of the output",
       BitWriter().bits(1, 1).bits(1, 2).code(1, 7).code(0, 5).code(0, 7).bytes()},
      {"distance symbol 30",
       BitWriter().bits(1, 1).bits(1, 2).code(0x30 + 'a', 8).code(1, 7).code(30, 5).bytes()},
      {"length symbol 286", BitWriter().bits(1, 1).bits(1, 2).code(0xC6, 8).code(0, 5).bytes()},
      {"more than 286 literal/length codes",
       BitWriter().bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5).bits(0, 4).bytes()},
      {"more than 30 distance codes",
       BitWriter().bits(1, 1).bits(2, 2).bits(0, 5).bits(30, 5).bits(0, 4).bytes()},
      {"incomplete code-length code", BitWriter()
                                          .bits(1, 1)
                                          .bits(2, 2)
                                          .bits(0, 5)
                                          .bits(0, 5)
                                          .bits(0, 4)
                                          .bits(1, 3)
                                          .bits(2, 3)
                                          .bits(0, 3)
                                          .bits(0, 3)
                                          .bytes()},
      {"over-subscribed code-length code", BitWriter()
                                               .bits(1, 1)
                                               .bits(2, 2)
                                               .bits(0, 5)
                                               .bits(0, 5)
                                               .bits(0, 4)
                                               .bits(1, 3)
                                               .bits(1, 3)
                                               .bits(1, 3)
                                               .bits(0, 3)
                                               .bytes()},
      {"repeat of the previous length first",
       [] {
         BitWriter w;
         // The last count, 0, stands for four code-length lengths, sent for symbols 16, 17, 18 and
         // 0 in that order.
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
         w.bits(1, 3).bits(1, 3).bits(0, 3).bits(0, 3);  // Symbols 16 and 17 get 1-bit codes.
         return w.code(0, 1).bits(0, 2).bytes();         // 16 as the very first length.
       }()},
      {"repeat past the last length",
       [] {
         BitWriter w;
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
         w.bits(0, 3).bits(1, 3).bits(1, 3).bits(0, 3);  // Symbols 17 and 18 get 1-bit codes.
         // Symbol 18 stands for 11 zeros plus its 7 extra bits, so 11 + 127 = 138. Two of them
         // make 276, while the header announced 257 + 1 = 258 lengths.
         for (int i = 0; i < 2; ++i) w.code(1, 1).bits(127, 7);  // 2 x 138 zeros > 258 lengths.
         return w.bytes();
       }()},
  };
  for (const auto& [name, stream] : cases) {
    EXPECT_FALSE(inflate_to(stream, 100).has_value()) << name;
  }
}

TEST(Inflate, DynamicCodesMustBeCompleteUnlessThereIsJustOne) {
  // Lengths 1, 2 and 2 fill the code space exactly, 1/2 + 1/4 + 1/4, so in the first three checks
  // only the distance code differs.
  std::vector<int> literals(258, 0);
  literals['a'] = 1;
  literals[256] = 2;
  literals[257] = 2;  // Length 3.
  const auto literal_codes = canonical_codes(literals);
  // Writes 'a', a match of length 3 at distance 1 and the end of the block. The match copies the
  // byte it has just written, which makes four a's.
  const auto block = [&](const std::vector<int>& distances) {
    BitWriter w = dynamic_header(literals, distances);
    w.code(literal_codes['a'], 1)
        .code(literal_codes[257], 2)
        .code(0, 1)
        .code(literal_codes[256], 2);
    return inflate_to(w.bytes(), 10);
  };
  EXPECT_EQ(block({1}), bytes_of("aaaa"))
      << "one distance code of length 1 is incomplete but allowed";
  // Two codes of length 2 fill half the space; the exception holds for a single code only.
  EXPECT_FALSE(block({2, 2}).has_value()) << "two codes that leave codes unused";
  EXPECT_FALSE(block({1, 1, 1}).has_value()) << "an over-subscribed code";

  std::vector<int> no_end = literals;
  no_end[256] = 0;
  // Moving 257 to length 1 keeps the literal code complete at 1/2 + 1/2, so the missing end code
  // is what sets this header apart.
  no_end[258 - 1] = 1;
  BitWriter w = dynamic_header(no_end, {1});
  EXPECT_FALSE(inflate_to(w.bytes(), 10).has_value()) << "no end-of-block code";
}

TEST(Inflate, SurvivesDamagedStreams) {
  const Bytes data = text_like_bytes(4000, 6);
  const Bytes stream = zlib_deflate(data, 6, Z_DEFAULT_STRATEGY);
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    Bytes damaged = stream;
    // One to four bits are flipped, depending on the round.
    for (int flips = 0; flips < 1 + round % 4; ++flips) {
      damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
    const std::optional<Bytes> produced = inflate_to(damaged, data.size());
    // Either outcome will do. DEFLATE has no checksum, so a damaged stream can still decode, to
    // other bytes; what must hold is that the output stays within the limit.
    if (produced) {
      EXPECT_LE(produced->size(), data.size());
    }
  }
}
