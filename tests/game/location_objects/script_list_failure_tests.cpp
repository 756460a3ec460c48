// Script lists that end the game: the game's own assertions, and resources
// whose lengths or items run past their end, which end the game naming the
// resource without a read behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_mutations.h"
#include "tests/game/location_objects/script_list_test.h"

namespace {

// The same constant serves twice per case: arm_assertion takes it before the parse and
// expect_assertion after it. The fatal_message of the four grammar failures also goes into the set
// of ends that the mutant test accepts.
constexpr AssertionFailure kNoGroupStart{0x4FE109, 0x4FE0F7, 0x4FE122, 0x4FE10D, 381, 0x4FE146};
constexpr AssertionFailure kUnknownToken{0x4FE0AF, 0x4FE0A4, 0x4FE0C8, 0x4FE0B3, 353, 0x4FE0EC};
constexpr AssertionFailure kBadBlockWord{0x4FDFD8, 0x4FDFC4, 0x4FDFF1, 0x4FDFDC, 301, 0x4FE015};
constexpr AssertionFailure kLastBlockTrigger{0x4FE048, 0x4FE029, 0x4FE061, 0x4FE04C, 306, 0x4FE085};
constexpr AssertionFailure kNoEntryMemory{0x4FE184, 0x4FE176, 0x4FE19D, 0x4FE188, 407, 0x4FE1C1};
// A message address alone is enough here, since this end is only accepted from mutants and no case
// arms it as an assertion.
constexpr std::uint32_t kModeOutOfRangeMessage = 0x4FE672;

// The question token 0x1118 is the one after which the parser expects answer blocks, so a list
// that uses it must go on with block words and close them with end_blocks.
ScriptPayload question() { return ScriptPayload(0x1118); }

// A group holding one item with the token `token` (and nothing after it).
DescriptionBuilder group_with_token(std::uint16_t token) {
  // The second word is the item's length, 0 here, so the group end follows the token directly and
  // the token alone decides how the parse ends.
  return DescriptionBuilder().count(1).group().word(token).word(0).end_group();
}

// One broken list and the assertion it must end in. With no_memory set the list itself is well
// formed and the failing allocation ends the game instead.
struct AssertionCase {
  const char* name;
  DescriptionBuilder list;
  AssertionFailure assertion;
  bool no_memory = false;
};

class ScriptListFailures : public ScriptListTest {
 protected:
  // Parses and expects the game to end.
  void parse_to_the_end(const Bytes& bytes) {
    // The list that parse would return is dropped, because control is expected to leave parse
    // through the end of the game.
    expect_game_end([&] { parse(bytes); });
  }

  // Checks that exactly one fatal and two prints were recorded, so g_service_fakes must be reset
  // before the parse under test. A failed ASSERT leaves only this helper; the calling test goes on
  // with its next case.
  void expect_malformed(const char* reader) {
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), kMalformedMessage);
    // The message with the address of the read, then the reader.
    ASSERT_EQ(g_service_fakes.prints.size(), 2u);
    ASSERT_EQ(g_service_fakes.prints[0].size(), 3u);
    // Both limits are inclusive, because a read may begin exactly at the end. For the empty
    // resource start() equals kResourceEnd, so 0x10010000 is the only address that passes.
    EXPECT_GE(g_service_fakes.prints[0][2], start());
    EXPECT_LE(g_service_fakes.prints[0][2], kResourceEnd);
    EXPECT_EQ(peek_text(g_service_fakes.prints[1][1]), reader);
  }
};

TEST_F(ScriptListFailures, BrokenGrammarEndsInTheGamesAssertion) {
  std::vector<AssertionCase> cases = {
      {"a group that does not start with 0x1124", DescriptionBuilder().count(1).word(kGroupEndWord),
       kNoGroupStart},
      {"a negative count reads groups until one fails to start",
       DescriptionBuilder().count(-128).group().end_group().group().end_group().word(0),
       kNoGroupStart},
      {"0x1123 where an answer block's item must stand",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(question())
           .block(kFirstAnswerWord)
           .word(kGroupEndWord)
           .end_blocks()
           .end_group(),
       kUnknownToken},
      {"an answer block word other than 0x1126 or 0x1127",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(question())
           .block(kGroupStartWord)
           .item(op5(1))
           .end_blocks()
           .end_group(),
       kBadBlockWord},
      {"a trigger as the item of the last answer block",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(question())
           .block(kFirstAnswerWord)
           .item(op5(1))
           .block(kSecondAnswerWord)
           .item(ScriptPayload(0x1106))
           .end_blocks()
           .end_group(),
       kLastBlockTrigger},
      {"no memory for a script entry", DescriptionBuilder().count(1).group().end_group(),
       kNoEntryMemory, true},
  };
  // Most of these tokens sit beside accepted ones: 0x1105 just below 0x1106, 0x110A just after
  // 0x1109, 0x1112 between 0x1111 and 0x1113, 0x111A just after 0x1119. 0x1124 is the group start
  // word, which is no item either.
  for (const std::uint16_t token : {0x1100, 0x1105, 0x110A, 0x1112, 0x111A, 0x1124, 0x1140})
    cases.push_back({"an item token outside the table", group_with_token(token), kUnknownToken});

  for (const AssertionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fatals and prints of the case before would otherwise be counted again.
    g_service_fakes = {};
    // Assigned for each case and not only when true: the cases with tokens outside the table come
    // after the one without memory and need allocations to work again.
    g_shell_fakes.alloc_fails = c.no_memory;
    arm_assertion(c.assertion);
    parse_to_the_end(c.list.bytes());
    expect_assertion(c.assertion);
  }
}

TEST_F(ScriptListFailures, ReadsPastTheBoundsEndNameTheResource) {
  // Drops bytes from the end of a list, which must be at least that long, as the unsigned
  // subtraction would wrap. Since parse lines lists up with kResourceEnd, a cut list starts higher
  // and the missing bytes fall past the bound.
  const auto cut = [](const DescriptionBuilder& list, std::size_t bytes) {
    Bytes cut_bytes = list.bytes();
    cut_bytes.resize(cut_bytes.size() - bytes);
    return cut_bytes;
  };
  // Stops right behind its item with no group end. Whole, it makes the parser look for the next
  // word past the end; cut by three bytes, it leaves the item's length reaching past the end.
  const DescriptionBuilder one_item = DescriptionBuilder().count(1).group().item(op5(1));
  // The reader field is the routine that must be named for the failing read. An empty resource
  // already fails in object_desc_parse, while a 0x1113 item whose two payload bytes are all there
  // passes the length check and fails only in script_op5_create.
  const struct {
    const char* name;
    Bytes bytes;
    const char* reader;
  } cases[] = {
      {"an empty resource", {}, "object_desc_parse"},
      {"a group header cut short", cut(DescriptionBuilder().count(1).group({1, 2, 3, 4}), 2),
       "object_desc_parse"},
      {"a negative group header length",
       DescriptionBuilder().count(1).word(kGroupStartWord).word(0xFFFE).bytes(),
       "object_desc_parse"},
      {"a group without its end", one_item.bytes(), "object_desc_parse"},
      {"an item whose length passes the end", cut(one_item, 3), "script_item_parse"},
      {"a negative item length",
       DescriptionBuilder().count(1).group().word(0x1120).word(0xFFFC).end_group().bytes(),
       "script_item_parse"},
      {"a list without its last separator",
       cut(DescriptionBuilder().count(1).group().list({ScriptPayload(0x1114)}), 2),
       "script_item_parse"},
      {"a question without the end of its blocks",
       DescriptionBuilder()
           .count(1)
           .group()
           .item(question())
           .block(kFirstAnswerWord)
           .item(op5(1))
           .bytes(),
       "script_item_parse"},
      {"a payload shorter than its builder reads at the resource's end",
       DescriptionBuilder().count(1).group().word(0x1113).word(2).raw({1, 2}).bytes(),
       "script_op5_create"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    parse_to_the_end(c.bytes);
    expect_malformed(c.reader);
  }
  // Ending the game is not enough: the read must be stopped before it touches guest memory behind
  // the resource.
  EXPECT_FALSE(read_past_the_resource());
  // parse sets the bound in a scoped object, and leaving parse through the end of the game must
  // undo it as well, or it would still apply to later reads.
  EXPECT_FALSE(current_resource_bound().has_value());
}

TEST_F(ScriptListFailures, AShortPayloadInsideTheResourceIsReadAsTheGameReadIt) {
  // Opcode 6 reads 24 payload bytes; its payload is empty, so the builder
  // reads the separator, the group end and the bytes behind the list.
  const Bytes bytes = DescriptionBuilder()
                          .count(1)
                          .group()
                          .word(0x1114)
                          .word(0)
                          .word(kListEndWord)
                          .end_group()
                          .raw(Bytes(20, 0x5A))
                          .bytes();
  // With a length of 0 the builder's 24 bytes start at the separator: 2 bytes of separator, 2 of
  // group end and the 20 filler bytes. That reaches the end of the resource exactly, so the bound
  // is not crossed.
  const std::uint32_t groups = parse(bytes);
  // The first entry of the group list holds its instruction list at +4, and the first data word of
  // that list is the record.
  const std::uint32_t record = list_data(rd32(list_data(groups).at(0) + 4)).at(0);
  // The stream moves by the item's stated length of 0, not by the 24 bytes its builder reads, so
  // the cursor stops behind the group end with the filler unread.
  EXPECT_EQ(consumed(), bytes.size() - 20);
  EXPECT_EQ(rds8(record + 10), 0x5A);     // payload +8
  EXPECT_EQ(rd16(record + 20), 0x5A5Au);  // payload +15
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// Every group item, nested questions, separators and skipped bytes: the
// script list that the mutants are made of.
Bytes rich_list() {
  // Carries texts and an order byte, so that mutants also disturb payloads with content and not
  // just the framing words.
  ScriptPayload text_op(0x1107);
  text_op.value(1).order(3).text(41, "pickup").text(61, "You take it.");
  ScriptPayload ask(0x1118);
  ask.value(2)
      .text(kOp11PayloadQuestion, "Open?")
      .text(kOp11PayloadFirstAnswer, "Yes")
      .text(kOp11PayloadSecondAnswer, "No");
  // The count has to match the three groups, the last of them empty. The second answer of the
  // outer question holds another question, so two end_blocks follow each other: the first closes
  // the inner question, the second the outer one.
  return DescriptionBuilder()
      .count(3)
      .group({7, 7})
      .item(ScriptPayload(0x1106).set(kPayloadKey, 1))
      .list({text_op, ScriptPayload(0x1107).order(-1)}, 0x1107)
      .list({ScriptPayload(0x1108).order(2), ScriptPayload(0x1108)})
      .list({ScriptPayload(0x1109).set(kOp2PayloadMode, 6)})
      .item(ScriptPayload(0x1110))
      .item(ScriptPayload(0x1111).order(-5))
      .item(ask)
      .block(kFirstAnswerWord)
      .list({ScriptPayload(0x1114).order(1), ScriptPayload(0x1114)})
      .block(kSecondAnswerWord)
      .item(ScriptPayload(0x1118))
      .block(kFirstAnswerWord)
      .item(ScriptPayload(0x1115))
      .end_blocks()
      .end_blocks()
      .end_group()
      .group()
      .item(ScriptPayload(0x1113).resize(30, 0x11))
      .list({ScriptPayload(0x1116), ScriptPayload(0x1116)}, 0x1234)
      .item(ScriptPayload(0x1117))
      .item(ScriptPayload(0x1119).resize(4, 0x24))
      .item(ScriptPayload(0x1120).resize(6, 0x23))
      .item(ScriptPayload(0x1121))
      .item(ScriptPayload(0x1122).stop(1))
      .end_group()
      .group()
      .end_group()
      .bytes();
}

TEST_F(ScriptListFailures, MutantsOfARichListEndInAListOrADocumentedEnd) {
  const Bytes original = rich_list();
  // The unchanged list must parse without a fatal; otherwise the ends of its mutants would say
  // nothing about the mutations.
  ASSERT_EQ(summary(parse(original)).empty(), false);
  ASSERT_TRUE(g_service_fakes.fatals.empty());
  // The messages a mutant may end with besides the malformed resource one. kNoEntryMemory is left
  // out because nothing in this test makes an allocation fail.
  const std::set<std::uint32_t> documented = {
      kNoGroupStart.fatal_message, kUnknownToken.fatal_message, kBadBlockWord.fatal_message,
      kLastBlockTrigger.fatal_message, kModeOutOfRangeMessage};
  // The words given to the mutator are ones the parser treats specially: item tokens, the group,
  // list and block words, and the extremes 0 and 0xFFFF, the latter being -1 where a length is
  // read as signed.
  ResourceMutator mutator(
      65, {0x1106, 0x1118, 0x1120, 0x1123, 0x1124, 0x1125, 0x1126, 0x1127, 0x0000, 0xFFFF});
  ParseEnds ends;
  for (int mutant = 0; mutant < 3000; ++mutant) {
    SCOPED_TRACE(mutant);
    // Each mutant is made from the untouched original, so damage does not pile up from one round
    // to the next.
    const Bytes bytes = mutator.mutant(original);
    g_shell_fakes.allocs.clear();
    count_end(
        [&] {
          parse(bytes);
          // Reached only when parse returns. The difference is unsigned, so a cursor that ended 4
          // bytes before the start would give 0xFFFFFFFC and fail here too.
          EXPECT_LE(consumed(), bytes.size());
        },
        documented, kMalformedMessage, ends);
  }
  // Holds for the mutants that parsed as well as for those that ended the game.
  EXPECT_FALSE(read_past_the_resource());
  // The mutants reach all three ends.
  EXPECT_GT(ends.parsed, 0);
  // Without these counts the test could pass with mutants that all break at the same early check.
  EXPECT_GT(ends.documented, 0);
  EXPECT_GT(ends.malformed, 0);
}

}  // namespace
