/*
 * Checks build_code_tables against small codes worked out by hand. The fixture writes the code
 * lengths and the wanted root width into guest memory, calls the builder, and reads the table
 * address and the width actually used back from two guest cells. The tables are then compared
 * entry by entry, and the links between them are followed to see how many were made. The
 * allocation and sound counters of the fakes show what was allocated and freed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/code_tables.h"
#include "game/resources/inflate_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"

namespace {

// One decoding step. kLiteral marks a plain symbol held in value, and kLiteral + n a link to a
// subtable with n index bits whose address is in value. A small operation such as 13 is the number
// of extra bits to add to the base in value. bits is how many input bits the entry uses up.
struct Entry {
  std::uint32_t operation, bits, value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.operation << ", " << entry.bits << ", " << entry.value << "}";
}

class CodeTables : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    poke_inflate_tables();
    lengths_ = guest_buffer(4 * kMaxCodeSymbols);
    table_out_ = guest_buffer(4);
    width_ = guest_buffer(4);
  }

  // Symbols below plain_count stand for themselves; the others look up bases and extra_bits at
  // symbol - plain_count, so 257 with a plain_count of 257 takes the first base. The width cell is
  // both input and output and is therefore written again before every call.
  std::uint32_t build(const std::vector<std::uint32_t>& lengths, std::int32_t requested_width,
                      std::uint32_t plain_count, std::uint32_t bases = 0,
                      std::uint32_t extra_bits = 0) {
    poke_words(lengths_, lengths);
    wr32(width_, static_cast<std::uint32_t>(requested_width));
    return game_call<GameFn::build_code_tables>(lengths_, static_cast<std::uint32_t>(lengths.size()),
                                                plain_count, bases, extra_bits, table_out_, width_);
  }
  std::uint32_t table() const { return rd32(table_out_); }
  std::int32_t width() const { return rds32(width_); }

  static std::vector<Entry> entries(std::uint32_t table, std::uint32_t count) {
    std::vector<Entry> result;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t entry = table + kCodeEntryBytes * i;
      result.push_back({rd8(entry), rd8(entry + 1), rd32(entry + 4)});
    }
    return result;
  }
  // The tables of the chain from `table`, in the order they were made.
  static std::vector<std::uint32_t> chain(std::uint32_t table) {
    std::vector<std::uint32_t> tables;
    // The word just before a table holds the address of the next one, and 0 ends the chain.
    for (; table != 0; table = rd32(table - 4)) tables.push_back(table);
    return tables;
  }

  std::uint32_t lengths_ = 0;
  std::uint32_t table_out_ = 0;
  std::uint32_t width_ = 0;
};

constexpr std::uint32_t kLiteral = kLiteralOperation;
constexpr std::uint32_t kInvalid = kInvalidOperation;

TEST_F(CodeTables, ACompleteCodeFitsARootTableOfItsLongestLengthIndexedByItsFirstBitsLowest) {
  // Codes: symbol 1 "0", symbol 0 "10", symbol 2 "110", symbol 3 "111".
  EXPECT_EQ(build({2, 1, 3, 3}, 7, 4), kInflateOk);
  EXPECT_EQ(width(), 3);
  const Entry one{kLiteral, 1, 1}, zero{kLiteral, 2, 0};
  // The first bit of a code is the lowest index bit, so "110" lands at 1 + 2 = 3. A shorter code
  // fills each index that ends in its bits: "0" takes 0, 2, 4 and 6, and "10" takes 1 and 5.
  EXPECT_EQ(entries(table(), 8), (std::vector<Entry>{one, zero, one, Entry{kLiteral, 3, 2}, one,
                                                     zero, one, Entry{kLiteral, 3, 3}}));
  EXPECT_EQ(chain(table()), std::vector<std::uint32_t>{table()});
  // One entry more than the eight that are indexed, because the link to the next table needs room
  // in front.
  EXPECT_EQ(g_resource_fakes.alloc_sizes, std::vector<std::uint32_t>{9 * kCodeEntryBytes});
}

TEST_F(CodeTables, LongerCodesGoToSubtablesThatFollowTheRootInOneChain) {
  // Codes: 0 "0", 1 "10", 2 "110", 3 "1110", 4 "1111"; a 2-bit root.
  EXPECT_EQ(build({1, 2, 3, 4, 4}, 2, 5), kInflateOk);
  EXPECT_EQ(width(), 2);
  const std::vector<std::uint32_t> tables = chain(table());
  ASSERT_EQ(tables.size(), 2u);
  const std::uint32_t sub = tables[1];
  EXPECT_EQ(entries(table(), 4), (std::vector<Entry>{{kLiteral, 1, 0}, {kLiteral, 2, 1},
                                                     {kLiteral, 1, 0}, {kLiteral + 2, 2, sub}}));
  // Subtable entries count just the bits beyond the root. "110" has "0" left after the root's two
  // bits, so it uses one bit and fills indexes 0 and 2.
  EXPECT_EQ(entries(sub, 4), (std::vector<Entry>{{kLiteral, 1, 2}, {kLiteral, 2, 3},
                                                 {kLiteral, 1, 2}, {kLiteral, 2, 4}}));

  EXPECT_EQ(game_call<GameFn::free_code_tables>(table()), 0u);
  EXPECT_EQ(g_resource_fakes.sound_calls, 2) << "each table is freed";
}

TEST_F(CodeTables, TheRootEndsAtTheEndOfBlockCodeSoDecodingItNeedsNoFurtherBits) {
  // 256 (end of block) "0", 0 "10", 1 "110", 257 "111".
  std::vector<std::uint32_t> lengths(258, 0);
  lengths[kEndOfBlockSymbol] = 1;
  lengths[0] = 2;
  lengths[257] = 3;
  lengths[1] = 3;
  EXPECT_EQ(build(lengths, 9, 257, kLengthBases, kLengthExtraBits), kInflateOk);
  // Nine bits were asked for, but the end-of-block code is one bit long and the root shrinks to
  // that. The longest code has 3 bits, which leaves a subtable of 3 - 1 = 2 index bits.
  EXPECT_EQ(width(), 1);
  const std::vector<std::uint32_t> tables = chain(table());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(entries(table(), 2),
            (std::vector<Entry>{{kEndOfBlockOperation, 1, 256}, {kLiteral + 2, 1, tables[1]}}));
  EXPECT_EQ(entries(tables[1], 4), (std::vector<Entry>{{kLiteral, 1, 0}, {kLiteral, 2, 1},
                                                       {kLiteral, 1, 0}, {0, 2, 3}}));
}

TEST_F(CodeTables, DistanceSymbols30And31AreInvalidAndTheOthersTakeTheirBasesAndExtraBits) {
  EXPECT_EQ(build(std::vector<std::uint32_t>(32, 5), 6, 0, kDistanceBases, kDistanceExtraBits),
            kInflateOk);
  EXPECT_EQ(width(), 5);
  const std::vector<Entry> root = entries(table(), 32);
  EXPECT_EQ(root[0], (Entry{0, 5, 1}));          // symbol 0, "00000"
  // The index is the code read backwards, so "11101" is found at 10111.
  EXPECT_EQ(root[0b10111], (Entry{13, 5, 24577}));  // symbol 29, "11101"
  EXPECT_EQ(root[0b01111], (Entry{kInvalid, 5, 0}));  // symbol 30, "11110"
  EXPECT_EQ(root[0b11111], (Entry{kInvalid, 5, 0}));  // symbol 31, "11111"
}

TEST_F(CodeTables, UnusedCodePatternsAreInvalidAndAnIncompleteCodeGives1UnlessItIsOneBit) {
  // Three 2-bit codes leave the pattern "11" unused. The table is built in spite of the result, so
  // it still has to be freed.
  EXPECT_EQ(build({2, 2, 2}, 7, 3), kInflateBadData);
  EXPECT_EQ(entries(table(), 4)[3], (Entry{kInvalid, 2, 0}));
  game_call<GameFn::free_code_tables>(table());

  EXPECT_EQ(build({0, 1}, 7, 2), kInflateOk);
  EXPECT_EQ(width(), 1);
  EXPECT_EQ(entries(table(), 2), (std::vector<Entry>{{kLiteral, 1, 1}, {kInvalid, 1, 0}}));
}

TEST_F(CodeTables, LengthsWithoutCodesBuildNothingAndOverSubscribedOnesAllocateNothing) {
  // A marker that the builder must overwrite with 0 even when there is nothing to build.
  wr32(table_out_, 0xDEADBEEF);
  EXPECT_EQ(build({0, 0, 0}, 7, 3), kInflateOk);
  EXPECT_EQ(table(), 0u);
  EXPECT_EQ(width(), 0);
  EXPECT_EQ(build({1, 1, 1}, 7, 3), kInflateBadCode);
  // These two codes would not be over-subscribed; the length 17 alone gets them refused.
  EXPECT_EQ(build({1, 17}, 7, 2), kInflateBadCode);
  // 289 codes of 9 bits would fit among 512 patterns, so it is their number that is refused.
  EXPECT_EQ(build(std::vector<std::uint32_t>(289, 9), 7, 2), kInflateBadCode);
  EXPECT_TRUE(g_resource_fakes.alloc_sizes.empty());
}

}  // namespace
