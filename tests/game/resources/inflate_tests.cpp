/*
 * Runs the inflate on whole members and checks result, output, flush sizes and table memory. Valid
 * streams come mostly from zlib; damaged or unusual ones are put together bit by bit with
 * BitStream and CanonicalCode. The fixture binds a refill that serves host bytes and a flush that
 * logs its sizes before doing the real work, and its inflate method prepares, decodes and releases
 * the fixed tables. The flush log and the fakes' counters keep adding up, so loops that check them
 * reset them for each case.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/resources/code_tables.h"
#include "game/resources/inflate_state.h"
#include "game/resources/zip_extraction.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"

namespace {

std::vector<std::uint32_t> g_flushes;
int g_builds = 0;

// Logs the size and then flushes for real, so output still arrives. A flush of 0 bytes is logged
// too.
std::uint32_t record_flush(std::uint32_t source, std::uint32_t n) {
  g_flushes.push_back(n);
  return zip_flush_output(source, n);
}

std::uint32_t count_build(std::uint32_t lengths, std::uint32_t n, std::uint32_t plain_count,
                          std::uint32_t bases, std::uint32_t extra_bits, std::uint32_t table_out,
                          std::uint32_t width_inout) {
  ++g_builds;
  return build_code_tables(lengths, n, plain_count, bases, extra_bits, table_out, width_inout);
}

// Writes bits from the lowest bit of each byte upwards. bits(1, 1).bits(2, 2) sets bit 0, clears
// bit 1 and sets bit 2, which makes the byte 5. bytes_ always has just enough bytes for used_
// bits.
class BitStream {
 public:
  // `count` bits of `value`, lowest first (header fields, extra bits).
  BitStream& bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1) << (used_ % 8));
      ++used_;
    }
    return *this;
  }
  // A Huffman code of `length` bits, highest bit first.
  BitStream& code(std::uint32_t code, int length) {
    // bits keeps just the lowest bit of the shifted code, so code(6, 3) sends 1, 1, 0 and anything
    // above the given length is dropped. A length of 0 sends nothing.
    for (int i = length - 1; i >= 0; --i) bits(code >> i, 1);
    return *this;
  }
  BitStream& to_byte() {
    // Three used bits become 8, and a count already on a byte boundary stays as it is. The skipped
    // bits are 0 because each byte starts as 0.
    used_ = (used_ + 7) / 8 * 8;
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }
  std::size_t size_in_bits() const { return static_cast<std::size_t>(used_); }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// A canonical code: each symbol's code for its length (0: no code).
struct CanonicalCode {
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint32_t> codes;

  explicit CanonicalCode(std::vector<std::uint32_t> symbol_lengths)
      : lengths(std::move(symbol_lengths)), codes(lengths.size()) {
    // The arrays cover lengths 0 to 16; a longer one would index past their end.
    std::vector<std::uint32_t> next(17);
    std::vector<std::uint32_t> count(17);
    for (const std::uint32_t length : lengths) ++count[length];
    // Symbols without a code must not move the first code of length 1 away from 0.
    count[0] = 0;
    // The first code of a length follows the last one of the length before, with a 0 bit added.
    // Lengths {2, 1, 3, 3} give 0, then (0 + 1) << 1 = 2 or "10", then (2 + 1) << 1 = 6 or "110".
    for (std::size_t length = 1; length < 17; ++length)
      next[length] = (next[length - 1] + count[length - 1]) << 1;
    // Codes of one length go up in symbol order. Nothing checks that they fit their length, which
    // lets the tests send over-subscribed codes on purpose.
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
      if (lengths[symbol] != 0) codes[symbol] = next[lengths[symbol]]++;
  }
  void put(BitStream& stream, std::uint32_t symbol) const {
    stream.code(codes[symbol], static_cast<int>(lengths[symbol]));
  }
};

// The fixed literal/length and distance codes.
inline CanonicalCode fixed_literal_code() {
  // Symbols 280 to 287 keep the 8 bits set here, like 0 to 143. The 24 codes of 7 bits come first,
  // so the 8-bit codes start at 24 << 1 = 48, and 'a' (97) gets 48 + 97 = 145.
  std::vector<std::uint32_t> lengths(288, 8);
  for (std::size_t symbol = 144; symbol < 256; ++symbol) lengths[symbol] = 9;
  for (std::size_t symbol = 256; symbol < 280; ++symbol) lengths[symbol] = 7;
  return CanonicalCode(lengths);
}
inline CanonicalCode fixed_distance_code() { return CanonicalCode(std::vector<std::uint32_t>(30, 5)); }

// A dynamic block's header: its counts, a code-length code of four bits for
// each length 0 to 15 (unless `code_length_lengths` gives the 19 lengths in
// symbol order), and every length sent as itself.
inline void put_dynamic_header(BitStream& stream, const std::vector<std::uint32_t>& literal_lengths,
                               const std::vector<std::uint32_t>& distance_lengths,
                               std::vector<std::uint32_t> code_length_lengths = {}) {
  // The order in which the code-length lengths are sent, which is not symbol order.
  static constexpr std::uint32_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
  if (code_length_lengths.empty()) {
    code_length_lengths.assign(19, 0);
    // Sixteen 4-bit codes use up all patterns, so each length from 0 to 15 is sent as its own
    // value in four bits, highest bit first. The repeat symbols 16 to 18 get no code.
    for (std::size_t symbol = 0; symbol < 16; ++symbol) code_length_lengths[symbol] = 4;
  }
  // The counts are sent less their minimum: 288 literal lengths as 31, 32 distance lengths as 31
  // and 19 code-length lengths as 15. The lists therefore need at least 257 and 1 entries. The
  // caller has already written the last-block bit and the block type.
  stream.bits(static_cast<std::uint32_t>(literal_lengths.size() - 257), 5)
      .bits(static_cast<std::uint32_t>(distance_lengths.size() - 1), 5)
      .bits(19 - 4, 4);
  for (const std::uint32_t symbol : kOrder) stream.bits(code_length_lengths[symbol], 3);
  const CanonicalCode code_length_code(code_length_lengths);
  for (const std::uint32_t length : literal_lengths) code_length_code.put(stream, length);
  for (const std::uint32_t length : distance_lengths) code_length_code.put(stream, length);
}

constexpr std::uint32_t kEndOfBlock = 256;

Bytes text(std::string_view characters) { return Bytes(characters.begin(), characters.end()); }

BitStream& stored_block(BitStream& stream, const Bytes& bytes, bool last) {
  // The last-block bit and type 0 take three bits; the length starts at the next byte boundary.
  stream.bits(last ? 1 : 0, 1).bits(0, 2).to_byte();
  const auto length = static_cast<std::uint32_t>(bytes.size());
  // Only the low 16 bits of each are sent, so a length of 3 goes out as 0x0003 and 0xFFFC. A block
  // can thus hold at most 65535 bytes.
  stream.bits(length, 16).bits(~length, 16);
  for (const std::uint8_t byte : bytes) stream.bits(byte, 8);
  return stream;
}

// A literal/length code with every symbol: 9-bit literals, 6-bit others.
std::vector<std::uint32_t> all_literal_lengths() {
  // 256 codes of 9 bits take half of all patterns and 32 codes of 6 bits the other half, so the
  // code is complete.
  std::vector<std::uint32_t> lengths(288, 9);
  for (std::size_t symbol = 256; symbol < 288; ++symbol) lengths[symbol] = 6;
  return lengths;
}

class Inflate : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    poke_inflate_tables();
    g_member_source = {};
    g_flushes.clear();
    g_builds = 0;
    // Both replacements are in place before a test can decode, and TearDown undoes them in the
    // opposite order while the base fixture is still up.
    fill_.emplace(GameFn::zip_fill_input, &game_function<&fill_input_from_member_source>);
    flush_.emplace(GameFn::zip_flush_output, &game_function<&record_flush>);
    member_.emplace();
  }
  void TearDown() override {
    // Resetting an optional that is already empty does nothing, so a derived fixture may drop
    // members earlier.
    member_.reset();
    flush_.reset();
    fill_.reset();
    ResourceTest::TearDown();
  }

  // Inflates `stream` as one member into a block of `size` bytes, then frees
  // the fixed tables as the reader does after every member.
  std::uint32_t inflate(const Bytes& stream, std::uint32_t size,
                        std::optional<std::uint32_t> compressed_size = std::nullopt) {
    member_->prepare(stream, size,
                     compressed_size.value_or(static_cast<std::uint32_t>(stream.size())));
    const std::uint32_t result = game_call<GameFn::inflate_member>();
    // Without this the fixed tables would live on into the next call, and the checks on builds and
    // frees would no longer add up.
    game_call<GameFn::release_fixed_tables>();
    return result;
  }
  Bytes output() const { return member_->output(); }

  // Each free runs the sound service once, and nothing else here does.
  static void expect_every_table_freed(std::size_t failed_allocations = 0) {
    // alloc_sizes also lists requests that were made to fail, which have no block to free. Both
    // counters must have been reset at the same point for the comparison to hold.
    EXPECT_EQ(static_cast<std::size_t>(g_resource_fakes.sound_calls),
              g_resource_fakes.alloc_sizes.size() - failed_allocations);
  }

  // These are optionals because they can be made only once the base SetUp has run, not when the
  // fixture is constructed.
  std::optional<InflateMember> member_;
  std::optional<ScopedGameFunction> fill_;
  std::optional<ScopedGameFunction> flush_;
};

TEST_F(Inflate, DecodesZlibStreamsOfStoredFixedAndDynamicBlocks) {
  struct Case {
    const char* name;
    Bytes data;
    int level, strategy;
  };
  const Bytes text_data = text_like_bytes(100000, 7);
  const std::vector<Case> cases = {
      {"level 0 (stored)", text_data, 0, Z_DEFAULT_STRATEGY},
      {"level 1", text_data, 1, Z_DEFAULT_STRATEGY},
      {"level 9", text_data, 9, Z_DEFAULT_STRATEGY},
      {"fixed codes", text_data, 6, Z_FIXED},
      {"Huffman codes only", text_data, 6, Z_HUFFMAN_ONLY},
      {"runs", picture_like_bytes(100000, 3), 6, Z_RLE},
      {"picture, level 9", picture_like_bytes(100000, 5), 9, Z_DEFAULT_STRATEGY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_flushes.clear();
    g_resource_fakes = {};
    EXPECT_EQ(inflate(zlib_deflate(c.data, c.level, c.strategy), 100000), kInflateOk);
    EXPECT_EQ(output(), c.data);
    // Three full windows of 32768 bytes make 98304, which leaves 1696 of the 100000.
    EXPECT_EQ(g_flushes, (std::vector<std::uint32_t>{32768, 32768, 32768, 1696}));
    expect_every_table_freed();
  }
}

TEST_F(Inflate, FlushesEveryFullWindowAndWhatIsLeftOnceAtTheEnd) {
  struct Case {
    std::uint32_t size;
    int level;
    std::vector<std::uint32_t> flushes;
  };
  // The final flush happens even with nothing left: exactly one window gives 32768 and then 0, and
  // an empty member gives a single 0.
  const std::vector<Case> cases = {
      {70000, 0, {32768, 32768, 4464}},
      {32768, 6, {32768, 0}},
      {0, 6, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_flushes.clear();
    const Bytes data = text_like_bytes(c.size, 11);
    EXPECT_EQ(inflate(zlib_deflate(data, c.level, Z_DEFAULT_STRATEGY), c.size), kInflateOk);
    EXPECT_EQ(g_flushes, c.flushes);
    EXPECT_EQ(output(), data);
  }
}

TEST_F(Inflate, AStoredBlockOfLengthZeroWritesNothingAndDecodingGoesOn) {
  BitStream stream;
  // The empty block is not the last one, so the decoder has to go on to the next header.
  stored_block(stream, {}, false);
  stored_block(stream, text("abc"), true);
  EXPECT_EQ(inflate(stream.bytes(), 3), kInflateOk);
  EXPECT_EQ(output(), text("abc"));
}

// Each stream has to fail before a full window of 32768 bytes is decoded, because a flush on the
// way would break the check for none. Where a case needs a distance code that cannot be at fault,
// it sends {1, 1}, two 1-bit codes that use both patterns.
TEST_F(Inflate, BadStreamsGiveTheirCodesWithoutFlushingAndFreeTheirTables) {
  const CanonicalCode literals(all_literal_lengths());
  const CanonicalCode distances(std::vector<std::uint32_t>(32, 5));
  struct Case {
    const char* name;
    std::function<void(BitStream&)> write;
    std::uint32_t result;
  };
  const std::vector<Case> cases = {
      {"block type 3", [](BitStream& s) { s.bits(1, 1).bits(3, 2); }, kInflateBadCode},
      {"stored length and complement disagree",
       [](BitStream& s) { s.bits(1, 1).bits(0, 2).to_byte().bits(5, 16).bits(~6u, 16); },
       kInflateBadData},
      {"stored length 0 with a wrong complement",
       [](BitStream& s) { s.bits(1, 1).bits(0, 2).to_byte().bits(0, 16).bits(0, 16); },
       kInflateBadData},
      {"over-subscribed code-length code",
       [](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         // Nineteen codes of 4 bits, where only 16 fit.
         put_dynamic_header(s, all_literal_lengths(), {1, 1}, std::vector<std::uint32_t>(19, 4));
       },
       kInflateBadCode},
      {"code-length code without codes",
       [](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         // With no code-length codes, put writes nothing for the lengths, so the stream stops
         // after the nineteen 3-bit fields.
         put_dynamic_header(s, all_literal_lengths(), {1, 1}, std::vector<std::uint32_t>(19, 0));
       },
       kInflateBadData},
      {"over-subscribed literal/length code",
       [](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         // 288 codes of 8 bits, where only 256 fit.
         put_dynamic_header(s, std::vector<std::uint32_t>(288, 8), {1, 1});
       },
       kInflateBadCode},
      {"incomplete literal/length code",
       [](BitStream& s) {
         std::vector<std::uint32_t> lengths(257, 0);
         // Two 2-bit codes cover half of the patterns, and the rest stand for nothing.
         lengths['a'] = 2;
         lengths[kEndOfBlock] = 2;
         s.bits(1, 1).bits(2, 2);
         put_dynamic_header(s, lengths, {1, 1});
       },
       kInflateBadData},
      {"literal/length code without codes",
       [](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         put_dynamic_header(s, std::vector<std::uint32_t>(257, 0), {1, 1});
       },
       kInflateBadData},
      {"over-subscribed distance code",
       [](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         // Three 1-bit codes, where two fit. The literal/length code before it is valid, so tables
         // made for it have to be freed as well.
         put_dynamic_header(s, all_literal_lengths(), {1, 1, 1});
       },
       kInflateBadCode},
      {"run of zero lengths past the declared count",
       [](BitStream& s) {
         // Code-length code: 18 is "0", 0 is "10", 8 is "11".
         std::vector<std::uint32_t> code_lengths(19, 0);
         code_lengths[18] = 1;
         code_lengths[0] = 2;
         // No length of 8 is sent; its code just makes the code-length code complete, so that the
         // run is what fails.
         code_lengths[8] = 2;
         static constexpr std::uint32_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
         // The counts 0 and 0 declare 257 + 1 = 258 lengths. Each run below is 11 plus its seven
         // extra bits, so 127 stands for 138 zeros.
         s.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
         for (const std::uint32_t symbol : kOrder) s.bits(code_lengths[symbol], 3);
         // 138 + 119 zeros fill the 258 lengths but one; 11 more pass them.
         s.code(0, 1).bits(127, 7).code(0, 1).bits(108, 7).code(0, 1).bits(0, 7);
       },
       kInflateBadData},
      {"length symbol 286",
       [&](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         put_dynamic_header(s, all_literal_lengths(), std::vector<std::uint32_t>(32, 5));
         literals.put(s, 'a');
         // The code gives 286 a pattern like the others, so the header is accepted. A distance and
         // an end of block follow, so a decoder that let the symbol pass would not fail for lack
         // of input.
         literals.put(s, 286);
         distances.put(s, 0);
         literals.put(s, kEndOfBlock);
       },
       kInflateBadData},
      {"distance symbol 30",
       [&](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         put_dynamic_header(s, all_literal_lengths(), std::vector<std::uint32_t>(32, 5));
         literals.put(s, 'a');
         literals.put(s, 257);
         // Has a valid 5-bit pattern too, so the fault shows up only when the distance is decoded.
         distances.put(s, 30);
         literals.put(s, kEndOfBlock);
       },
       kInflateBadData},
      {"pattern an incomplete distance code leaves unused",
       [&](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         put_dynamic_header(s, all_literal_lengths(), {2, 2, 2});
         literals.put(s, 'a');
         literals.put(s, 257);
         // The three distance codes are "00", "01" and "10"; this sends "11".
         s.code(3, 2);
         literals.put(s, kEndOfBlock);
       },
       kInflateBadData},
      {"match without distance codes",
       [&](BitStream& s) {
         s.bits(1, 1).bits(2, 2);
         // One distance length of 0 declares no distance code, so the length symbol 257 below has
         // nothing to go with.
         put_dynamic_header(s, all_literal_lengths(), {0});
         literals.put(s, 'a');
         literals.put(s, 257);
         literals.put(s, kEndOfBlock);
       },
       kInflateBadData},
      {"input that ends inside a block",
       [](BitStream& s) {
         const Bytes stream = zlib_deflate(text_like_bytes(50000, 1), 6, Z_DEFAULT_STRATEGY);
         // Half the stream stays below one window of output, so nothing is flushed before the
         // input runs out.
         for (std::size_t i = 0; i < stream.size() / 2; ++i) s.bits(stream[i], 8);
       },
       kInflateBadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_flushes.clear();
    g_resource_fakes = {};
    BitStream stream;
    c.write(stream);
    EXPECT_EQ(inflate(stream.bytes(), 50000), c.result);
    EXPECT_TRUE(g_flushes.empty());
    expect_every_table_freed();
  }
}

TEST_F(Inflate, ACompressedSizeOneByteShortGives1AndNothingPastItIsRead) {
  const Bytes data = text_like_bytes(5000, 2);
  const Bytes stream = zlib_deflate(data, 9, Z_DEFAULT_STRATEGY);
  const auto size = static_cast<std::uint32_t>(stream.size());
  // The refill serves the whole stream, as the archive holds more bytes
  // after the member's.
  member_->prepare(stream, 5000, size - 1);
  // prepare has limited the refill to the compressed size. Raising it puts the byte after the
  // member into the buffer as well, so that the count of compressed bytes left is what stops the
  // decoder.
  wr32(kInputRefillSize, kInputBufferSize);
  EXPECT_EQ(game_call<GameFn::inflate_member>(), kInflateBadData);
  // The distance from the buffer start equals the bytes read as long as a single refill has served
  // them.
  EXPECT_EQ(rd32(kInputReadPointer) - rd32(kInputBuffer), size - 1);
  game_call<GameFn::release_fixed_tables>();
  // The same stream with its full size decodes, so the failure above comes from the missing byte.
  EXPECT_EQ(inflate(stream, 5000, size), kInflateOk);
  EXPECT_EQ(output(), data);
}

// The decoder must not insist on a full root index of input when a shorter code is all that is
// left.
TEST_F(Inflate, AMemberEndingRightAfterAShortDistanceCodeAndTheEndOfBlockDecodes) {
  // Literal/length code: 257 "0", 'a' "10", end of block "11". Distance code:
  // symbol 0 "0" and longer codes up to 6 bits, so its root is 6 bits wide.
  std::vector<std::uint32_t> literal_lengths(258, 0);
  literal_lengths[257] = 1;
  literal_lengths['a'] = 2;
  literal_lengths[kEndOfBlock] = 2;
  const CanonicalCode literals(literal_lengths);
  BitStream stream;
  stream.bits(1, 1).bits(2, 2);
  put_dynamic_header(stream, literal_lengths, {1, 2, 3, 4, 5, 6, 6});
  literals.put(stream, 'a');
  literals.put(stream, 'a');
  literals.put(stream, 257);  // length 3
  const std::size_t distance_at = stream.size_in_bits();
  stream.code(0, 1);  // distance 1
  literals.put(stream, kEndOfBlock);
  // The header takes 17 + 19 * 3 + 265 * 4 = 1134 bits and the three symbols 5 more, so the
  // distance code starts at bit 1139 of 143 * 8 = 1144. Five bits remain for a 6-bit root.
  ASSERT_LT(8 * stream.bytes().size() - distance_at, 6u) << "the root reaches past the member";

  EXPECT_EQ(inflate(stream.bytes(), 5), kInflateOk);
  EXPECT_EQ(output(), text("aaaaa"));
  // The whole member has been read, and nothing beyond it.
  EXPECT_EQ(rd32(kInputReadPointer) - rd32(kInputBuffer), stream.bytes().size());
  expect_every_table_freed();

  // Without its last byte the second 'a' is already cut.
  const auto short_size = static_cast<std::uint32_t>(stream.bytes().size() - 1);
  EXPECT_EQ(inflate(stream.bytes(), 5, short_size), kInflateBadData);
}

// 288 and 32 are the largest counts the two 5-bit fields can declare. Symbols 286, 287, 30 and 31
// get codes here, which does no harm until one of them appears in the data.
TEST_F(Inflate, DeclaredCountsOf288And32DecodeWhileTheExtraSymbolsAreNotUsed) {
  const CanonicalCode literals(all_literal_lengths());
  const CanonicalCode distances(std::vector<std::uint32_t>(32, 5));
  BitStream stream;
  stream.bits(1, 1).bits(2, 2);
  put_dynamic_header(stream, all_literal_lengths(), std::vector<std::uint32_t>(32, 5));
  literals.put(stream, 'h');
  literals.put(stream, 'i');
  // Copying three bytes from two back overlaps the output: "hi" is followed by "hi" and then the
  // "h" just written.
  literals.put(stream, 257);  // length 3
  distances.put(stream, 1);   // distance 2
  literals.put(stream, kEndOfBlock);
  EXPECT_EQ(inflate(stream.bytes(), 5), kInflateOk);
  EXPECT_EQ(output(), text("hihih"));
}

TEST_F(Inflate, ADistanceCodeWithASingleCodeIsAccepted) {
  const CanonicalCode literals(all_literal_lengths());
  BitStream stream;
  stream.bits(1, 1).bits(2, 2);
  // The single 1-bit code leaves the pattern "1" unused, so this code is incomplete and yet
  // accepted.
  put_dynamic_header(stream, all_literal_lengths(), {0, 0, 0, 1});
  for (const char c : std::string("abcd")) literals.put(stream, static_cast<std::uint8_t>(c));
  literals.put(stream, 257);  // length 3
  stream.code(0, 1);          // distance symbol 3: distance 4
  literals.put(stream, kEndOfBlock);
  EXPECT_EQ(inflate(stream.bytes(), 7), kInflateOk);
  EXPECT_EQ(output(), text("abcdabc"));
  expect_every_table_freed();
}

TEST_F(Inflate, TwoFixedBlocksBuildTheFixedTablesOnceAndTheNextMemberBuildsThemAgain) {
  // Stays bound until the end of the test, so g_builds adds up over both members.
  const ScopedGameFunction counting(GameFn::build_code_tables, &game_function<&count_build>);
  const CanonicalCode literals = fixed_literal_code();
  BitStream stream;
  stream.bits(0, 1).bits(1, 2);
  literals.put(stream, 'a');
  literals.put(stream, kEndOfBlock);
  // The second block starts at the very next bit; there is no byte boundary between coded blocks.
  stream.bits(1, 1).bits(1, 2);
  literals.put(stream, 'b');
  literals.put(stream, kEndOfBlock);

  EXPECT_EQ(inflate(stream.bytes(), 2), kInflateOk);
  EXPECT_EQ(output(), text("ab"));
  // One build for the literal/length code and one for the distance code; the second block uses the
  // same tables.
  EXPECT_EQ(g_builds, 2);
  EXPECT_EQ(rd32(kFixedLiteralTable), 0u);
  EXPECT_EQ(inflate(stream.bytes(), 2), kInflateOk);
  // The tables were released after the first member, so the second builds both again: 2 + 2.
  EXPECT_EQ(g_builds, 4);
  expect_every_table_freed();
}

TEST_F(Inflate, DistanceOneRepeatsTheLastByteAcrossAWindowFlush) {
  // Eight bytes short of the window's end. The 'x' takes one and the match fills the other seven,
  // so 258 - 7 = 251 copies come after the flush, and the first of them reads the window's last
  // byte.
  constexpr std::uint32_t kLead = 32760;
  const CanonicalCode literals = fixed_literal_code();
  BitStream stream;
  stored_block(stream, Bytes(kLead, 'y'), false);
  stream.bits(1, 1).bits(1, 2);
  literals.put(stream, 'x');
  literals.put(stream, 285);  // length 258
  fixed_distance_code().put(stream, 0);
  literals.put(stream, kEndOfBlock);

  EXPECT_EQ(inflate(stream.bytes(), kLead + 259), kInflateOk);
  Bytes expected(kLead, 'y');
  expected.insert(expected.end(), 259, 'x');
  EXPECT_EQ(output(), expected);
  EXPECT_EQ(g_flushes, (std::vector<std::uint32_t>{32768, kLead + 259 - 32768}));
}

TEST_F(Inflate, ABackReferenceBeforeTheMembersStartCopiesWhatTheWindowStillHolds) {
  // At output position 0 a distance of 3 wraps to 32768 - 3 = 32765. prepare leaves the window
  // alone, so these bytes are still there when the match is decoded.
  poke_bytes(member_->window() + 32765, text("xyz"));
  BitStream stream;
  stream.bits(1, 1).bits(1, 2);
  fixed_literal_code().put(stream, 257);  // length 3
  fixed_distance_code().put(stream, 2);   // distance 3
  fixed_literal_code().put(stream, kEndOfBlock);
  EXPECT_EQ(inflate(stream.bytes(), 3), kInflateOk);
  EXPECT_EQ(output(), text("xyz"));
}

TEST_F(Inflate, AFailedTableAllocationGives3AndFreesEveryTableMadeBeforeIt) {
  const Bytes data = text_like_bytes(3000, 4);
  const Bytes stream = zlib_deflate(data, 6, Z_FIXED);
  // A run without failures counts the allocations, so that the first two and the last two can be
  // made to fail in turn.
  EXPECT_EQ(inflate(stream, 3000), kInflateOk);
  const std::size_t tables = g_resource_fakes.alloc_sizes.size();
  for (const std::size_t failing : {std::size_t{1}, std::size_t{2}, tables - 1, tables}) {
    SCOPED_TRACE(failing);
    g_resource_fakes = {};
    g_resource_fakes.alloc_fails = [failing](std::uint32_t) {
      // A request is already in the list when this is asked, so the size equals the number of the
      // current request, counting from 1.
      return g_resource_fakes.alloc_sizes.size() == failing;
    };
    g_flushes.clear();
    EXPECT_EQ(inflate(stream, 3000), kInflateNoMemory);
    // The fixed tables are built before the first symbol is decoded, so no output exists yet.
    EXPECT_TRUE(g_flushes.empty());
    EXPECT_EQ(rd32(kFixedLiteralTable), 0u);
    expect_every_table_freed(1);
  }
}

// The reader's own refill and flush, from an archive file opened on D:.
class InflateThroughReader : public Inflate {
 protected:
  void SetUp() override {
    Inflate::SetUp();
    member_.reset();
    fill_.reset();
  }

  std::uint32_t extract(const Bytes& stream, std::uint32_t size) {
    write_file("cd/MEMBER.DEF", stream);
    const std::uint32_t handle = game_call<GameFn::open>(guest_text("D:\\MEMBER.DEF"), 0x200u);
    // The refill reads from this handle, so it must be set before the extraction starts.
    wr32(kArchiveHandle, handle);
    InflateMember member;
    // The source stays empty because the bytes come from the file, and the compressed size has to
    // be given explicitly, as the short form would take it as 0.
    member.prepare({}, size, static_cast<std::uint32_t>(stream.size()));
    const std::uint32_t result =
        game_call<GameFn::zip_extract_member>(8u, static_cast<std::uint32_t>(stream.size()));
    // Copied to the host now, because member goes away when the call returns.
    output_ = member.output();
    game_call<GameFn::close>(handle);
    return result;
  }

  Bytes output_;
};

TEST_F(InflateThroughReader, ExtractsADeflatedMemberAndMapsTheInflatesFailures) {
  const Bytes data = text_like_bytes(60000, 9);
  const Bytes stream = zlib_deflate(data, 9, Z_DEFAULT_STRATEGY);
  EXPECT_EQ(extract(stream, 60000), kExtractDone);
  EXPECT_EQ(output_, data);
  EXPECT_EQ(rd8(kExtractionInProgress), 0u);

  BitStream type_3;
  type_3.bits(1, 1).bits(3, 2);
  EXPECT_EQ(extract(type_3.bytes(), 60000), kExtractBadData);

  // Set last, since it stays in force for the rest of the test. The stream is the one that decoded
  // above, so only the refused allocations can make it fail.
  g_resource_fakes.alloc_fails = [](std::uint32_t) { return true; };
  EXPECT_EQ(extract(stream, 60000), kExtractOutOfMemory);
}

}  // namespace
