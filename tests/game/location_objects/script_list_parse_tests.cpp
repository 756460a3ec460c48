// Script lists that parse: the groups, triggers, instruction lists and
// question blocks that come out, and where the stream pointer stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/script_list_test.h"

namespace {

// Builds an item whose value shows up behind the dot in the summary text, while its order byte
// decides only the position in the list.
ScriptPayload op(std::uint16_t token, std::int32_t value, std::int8_t order = 0) {
  return ScriptPayload(token).value(value).order(order);
}

// A trigger does not join the instruction list. The entry points to it separately, and the summary
// shows its key, so trigger(4) reads as "t4".
ScriptPayload trigger(std::uint8_t key) { return ScriptPayload(0x1106).set(kPayloadKey, key); }

// The groups field is written in the notation of summary(). An empty string means that no entry
// exists and that the parser returns 0, whereas "()" is one entry with neither trigger nor
// instructions.
struct ParseCase {
  const char* name;
  DescriptionBuilder list;
  std::string groups;
  // Subtracted from the list's size to get the expected cursor movement. With a count of 0 the
  // list is 3 bytes, the count and one word; 2 stay unread, so the cursor must move by 1.
  std::uint32_t unread = 0;  // bytes behind the list
};

// In the expected texts 0x1108 appears as opcode 1, 0x1113 as 5, 0x1114 as 6, 0x1118 as 11 and
// 0x1122 as 10. The sorting case traces as follows: the orders come out as -128, -128, -3, -3, 0,
// 0, 5, 5, 127, and within each pair the item earlier in the stream stays first, so 5.4 precedes
// 5.8 and 6.2 precedes 1.6. Header and filler bytes such as 0x24, 0x11 would read as the word
// 0x1124 if the parser looked at them.
std::vector<ParseCase> parse_cases() {
  return {
      {"a count of 0 gives no groups and reads one byte",
       DescriptionBuilder().count(0).word(kGroupStartWord), "", 2},
      {"a group with an empty header and no items",
       DescriptionBuilder().count(1).group().end_group(), "()"},
      {"group header bytes are never read",
       DescriptionBuilder()
           .count(1)
           .group({0x24, 0x11, 0x23, 0x11, 0x06, 0x11, 0xFF})
           .item(op(0x1113, 1))
           .end_group(),
       "(5.1)"},
      {"list separators other than 0x1125 are passed over",
       DescriptionBuilder()
           .count(1)
           .group()
           .list({op(0x1114, 1), op(0x1114, 2), op(0x1114, 3)}, kGroupEndWord)
           .end_group(),
       "(6.1 6.2 6.3)"},
      {"signed order bytes sort ascending and equal orders keep their order",
       DescriptionBuilder()
           .count(1)
           .group()
           .list({op(0x1114, 1, 5), op(0x1114, 2, -3), op(0x1114, 3, 5)})
           .item(op(0x1113, 4, -128))
           .item(ScriptPayload(0x1122).fill(0xFB))  // order 0 whatever +8 holds
           .list({op(0x1108, 5, 127), op(0x1108, 6, -3)})
           .item(op(0x1113, 7, 0))
           .item(op(0x1113, 8, -128))
           .end_group(),
       "(5.4 5.8 6.2 1.6 10.0 5.7 6.1 6.3 1.5)"},
      {"a second trigger replaces the first",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(trigger(1))
           .item(op(0x1113, 1))
           .item(trigger(2))
           .end_group(),
       "(t2 5.1)"},
      {"a question holds the sorted lists of both answers",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(op(0x1118, 9))
           .block(kFirstAnswerWord)
           .item(op(0x1113, 1))
           .block(kSecondAnswerWord)
           .list({op(0x1114, 2, 4), op(0x1114, 3, -4)})
           .end_blocks()
           .end_group(),
       "(11.9{5.1}{6.3 6.2})"},
      {"a second block of the same answer replaces its list",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(op(0x1118, 9))
           .block(kFirstAnswerWord)
           .item(op(0x1113, 1))
           .block(kFirstAnswerWord)
           .item(op(0x1113, 2))
           .end_blocks()
           .end_group(),
       "(11.9{5.2}{})"},
      {"questions nest in answer blocks",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(op(0x1118, 1))
           .block(kFirstAnswerWord)
           .item(op(0x1118, 2))
           .block(kSecondAnswerWord)
           .item(op(0x1113, 7))
           .end_blocks()
           .end_blocks()
           .end_group(),
       "(11.1{11.2{}{5.7}}{})"},
      {"a question followed at once by 0x1125 has no answer lists",
       DescriptionBuilder().count(1).group().item(op(0x1118, 1)).end_blocks().end_group(),
       "(11.1{}{})"},
      {"a trigger in an answer block before the last is dropped",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(op(0x1118, 1))
           .block(kFirstAnswerWord)
           .item(trigger(3))
           .block(kSecondAnswerWord)
           .item(op(0x1113, 1))
           .end_blocks()
           .end_group(),
       "(11.1{}{5.1})"},
      {"the two items without records leave no node",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(ScriptPayload(0x1119).resize(6, 0x24))
           .item(op(0x1113, 1))
           .item(ScriptPayload(0x1121).resize(3, 0x11))
           .end_group(),
       "(5.1)"},
      {"a skipped item is passed over unread",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(ScriptPayload(0x1120).resize(8, 0x11))
           .item(op(0x1113, 1))
           .end_group(),
       "(5.1)"},
      {"a payload longer than its layout moves the stream over the extra bytes",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(op(0x1113, 1).resize(29, 0x24))
           .item(op(0x1113, 2))
           .end_group(),
       "(5.1 5.2)"},
      {"groups come in stream order",
       DescriptionBuilder()
           .count(2)
           .group()
           .item(op(0x1113, 1))
           .end_group()
           .group({1, 2})
           .item(trigger(4))
           .end_group(),
       "(5.1)(t4)"},
  };
}

class ScriptListParse : public ScriptListTest {};

TEST_F(ScriptListParse, ListsComeOutAsTheirGroupsAndItemsSay) {
  // A well-formed list must give the same result with and without a resource bound, so the bound
  // may only change what happens to broken ones.
  for (const bool bounded : {true, false}) {
    for (const ParseCase& c : parse_cases()) {
      SCOPED_TRACE(std::string(c.name) + (bounded ? ", bounded" : ", unbounded"));
      const std::uint32_t groups = parse(c.list.bytes(), bounded);
      EXPECT_EQ(summary(groups), c.groups);
      // Ties the returned list head to the text: it is 0 exactly when no group was expected.
      EXPECT_EQ(groups == 0, c.groups.empty());
      // Also catches a parser that builds the right groups but leaves the stream at the wrong
      // place, for example after a payload longer than its layout.
      EXPECT_EQ(consumed(), c.list.bytes().size() - c.unread);
      EXPECT_TRUE(g_service_fakes.fatals.empty());
    }
  }
  // Covers the unbounded runs too, where no bound would have stopped a read past the end.
  EXPECT_FALSE(read_past_the_resource());
}

TEST_F(ScriptListParse, AnEntryIsTwentyFourZeroedBytesMadeByItsOwnAllocation) {
  const std::uint32_t groups =
      parse(DescriptionBuilder().count(1).group({9, 9, 9}).end_group().bytes());
  const std::uint32_t entry = list_data(groups).at(0);
  // Being at the front means that the entry is allocated before anything else the parse asks for.
  // The 24 is the same size that the loop below checks.
  EXPECT_EQ(g_shell_fakes.allocs.front(), (AllocCall{24, 0x4FE16D, 0x4FE158, 406}));
  // Six words of zero mean no trigger at +0 and no instruction list at +4, and that the header
  // bytes of 9 left no trace in the entry.
  for (std::uint32_t at = 0; at < 24; at += 4) EXPECT_EQ(rd32(entry + at), 0u);
}

TEST_F(ScriptListParse, EachItemSortsItsListByTheComparisonAtItsGuestAddress) {
  // The sort's result, the list variable's address, is not used.
  fake_neighbour(GameFn::list_sort, 0xDEAD0000);
  // The two-instruction list is a single item and so accounts for one sort, not two. Together with
  // the question and the item in its answer block that makes three.
  const std::uint32_t groups = parse(DescriptionBuilder()
                                         .count(1)
                                         .group()
                                         .item(trigger(1))
                                         .list({op(0x1114, 1, 5), op(0x1114, 2, -3)})
                                         .item(op(0x1118, 3))
                                         .block(kFirstAnswerWord)
                                         .item(op(0x1113, 4))
                                         .end_blocks()
                                         .end_group()
                                         .bytes());
  const std::uint32_t entry = list_data(groups).at(0);
  // The orders are -3 for 6.2, 0 for 11.3 and 5 for 6.1, so the text is in sorted order although
  // the sort returned a junk word.
  EXPECT_EQ(summary(groups), "(t1 6.2 11.3{5.4}{} 6.1)");

  // None after the trigger, while the entry's list is empty; the answer
  // block's item sorts the block's scratch entry before the question's item
  // sorts the entry.
  const std::vector<NeighbourCall> sorts = calls_of(GameFn::list_sort);
  // An ASSERT, because the lines below index the three calls.
  ASSERT_EQ(sorts.size(), 3u);
  // The sort is given the address of the list variable inside the entry, entry + 4, and not the
  // list head stored there.
  EXPECT_EQ(sorts[0].arguments[0], entry + 4);
  EXPECT_NE(sorts[1].arguments[0], entry + 4);
  EXPECT_EQ(sorts[2].arguments[0], entry + 4);
  // The second argument is the guest address of the comparison, the same one that the next test
  // calls directly.
  for (const NeighbourCall& sort : sorts) EXPECT_EQ(sort.arguments[1], 0x49E294u);
}

TEST_F(ScriptListParse, TheComparisonSubtractsTheSignedOrderBytes) {
  // The extreme pairs give -255 and 255, which do not fit in a byte, so the comparison has to
  // widen both orders before it subtracts.
  const std::vector<std::pair<std::int8_t, std::int8_t>> orders = {
      {5, -3}, {-3, 5}, {-128, 127}, {127, -128}, {0, 0}};
  for (const auto& [a, b] : orders) {
    // Two nodes whose data words point to records with these order bytes.
    poke_words(0x00510000, {0x00511000, 0, 0, 0x00512000, 0, 0});
    // The order byte lies at +10 of a record. The cast keeps the bit pattern, so -3 is stored as
    // 0xFD and must be read back as signed.
    wr8(0x00511000 + 10, static_cast<std::uint8_t>(a));
    wr8(0x00512000 + 10, static_cast<std::uint8_t>(b));
    // A node takes three words, which puts the second at 0x0051000C. The result is read as signed:
    // orders 5 and -3 give 8, and swapped they give -8.
    EXPECT_EQ(static_cast<std::int32_t>(game_call_address(0x49E294, 0x00510000u, 0x0051000Cu)),
              a - b);
  }
}

}  // namespace
