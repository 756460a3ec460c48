// Loading a compiled dialogue script into its entry's nodes: what the lines
// and their lists hold, the shapes that node indexes and line numbers give,
// damaged scripts that end at the resource's end or pass items over, and
// the game's own ends for a broken grammar.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_mutations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using Changes = std::vector<std::pair<int, int>>;

// The tests share one pattern: serve() puts a built script under the test name, load() runs the
// loader on the entry, and the nodes are read back, mostly through shape(). In that text a blank
// parts the nodes. Each node shows one digit per state byte, a slash, then its line numbers in
// list order with letters for the lists they hold.
class DialogueLoader : public DialogueTest {
 protected:
  // The script was loaded once, read nothing behind its end and was given
  // back.
  void expect_loaded_within_the_resource() const {
    ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
    EXPECT_EQ(g_resource_blobs.loads[0].name, kTestScriptName);
    // Comparing the whole list catches a block released twice as well as one kept or a wrong one
    // given back.
    EXPECT_EQ(g_resource_blobs.releases,
              (std::vector<std::uint32_t>{g_resource_blobs.loads[0].block}));
    EXPECT_FALSE(read_past_a_resource());
  }
};

TEST_F(DialogueLoader, AScriptBuildsItsNodesLinesAndLists) {
  serve(rich_dialogue_script());
  load();
  expect_loaded_within_the_resource();
  EXPECT_EQ(entry().node_count().get(), 2);
  EXPECT_EQ(entry().first_node().get(), DialogueScriptEntry::kNotPooled);
  EXPECT_EQ(shape(), "21/0p,1pssro 003/2s");

  const DialogueLine bye = first_line(0);
  EXPECT_EQ(peek_text(bye.text().get()), "Bye.");
  EXPECT_EQ(bye.participants().get(), 0xFFFFFFFFu);
  EXPECT_EQ(bye.next_node().get(), -1);

  const DialogueLine evening(bye.next().get());
  EXPECT_EQ(peek_text(evening.text().get()), "Good evening.");
  EXPECT_EQ(evening.participants().get(), (1u << 3) | (1u << 8));
  EXPECT_EQ(rds32(evening.voice()), 100);
  EXPECT_EQ(evening.voice_code().get(), 200);
  // The value takes two bytes: stored as a 32-bit -7 it would leave 0xFFFF in the half word at
  // +10, which must be 0.
  EXPECT_EQ(rds16(evening.voice() + 8), -7);
  EXPECT_EQ(rd16(evening.voice() + 10), 0);
  EXPECT_EQ(evening.value().get(), -3);
  EXPECT_EQ(evening.next_node().get(), 1);
  EXPECT_EQ(evening.partner().get(), 33);
  EXPECT_EQ(evening.second_value().get(), -5);
  // State changes come out in reverse stream order, replies in stream order.
  EXPECT_EQ(state_changes(evening, 0), (Changes{{1, 2}, {1, 0}}));
  EXPECT_EQ(state_changes(evening, 1), Changes{});
  EXPECT_EQ(state_changes(evening, 3), (Changes{{0, 1}}));
  EXPECT_EQ(reply_texts(evening), (std::vector<std::string>{"Evening.", "Hm."}));
  const DialogueReply second_reply(DialogueReply(evening.replies().get()).next().get());
  EXPECT_EQ(rds32(second_reply.voice()), 4);
  EXPECT_EQ(rds32(second_reply.voice() + 4), 5);
  EXPECT_EQ(rd32(second_reply.voice() + 8), 6u);
  EXPECT_EQ(list_data(evening.scripts().get()).size(), 1u);

  EXPECT_EQ(state_changes(first_line(1), 1), (Changes{{0, 0}}));
}

struct ScriptShapeCase {
  const char* name;
  DialogueScriptBuilder script;
  const char* shape;
};

TEST_F(DialogueLoader, NodeIndexesLineNumbersAndTheStreamsEndGiveTheShape) {
  // One byte short of a full reply item, so the reply case meets the size check right at its
  // limit.
  const Bytes long_reply(kDialogueReplyItemBytes - 1, 'a');
  // The array grows to the highest node index plus one, and a node's states to its highest line
  // number plus one: a line at node 3 gives four nodes, three of them a bare slash. A negative
  // index or number leaves no current line, so the lists that follow attach to nothing. One
  // separator between lines lets the loader go on, two in a row stop it. The item length 0xFFFE is
  // -2 as a signed 16-bit word.
  const std::vector<ScriptShapeCase> cases = {
      {"a node index at or above the count grows the array to index + 1 zeroed nodes",
       DialogueScriptBuilder().line(3, DialogueLinePlan(0).state(1)).end(), "/ / / 1/0"},
      {"two lines of one node: the later comes first",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0).state(1)).line(0, DialogueLinePlan(1).state(2)).end(),
       "12/1,0"},
      {"a lone line 5 gives six state bytes",
       DialogueScriptBuilder().line(0, DialogueLinePlan(5).state(9)).end(), "000009/5"},
      {"a separator between lines goes on",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kListEndWord).line(1, DialogueLinePlan(0)).end(),
       "0/0 0/0"},
      {"two separators end the stream with data behind them",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0).state(1)).end().line(2, DialogueLinePlan(0)),
       "1/0"},
      {"a separator as the last word ends the stream",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kListEndWord), "0/0"},
      {"a stream without its closing separator ends at the resource's end",
       DialogueScriptBuilder().line(1, DialogueLinePlan(1).state(4)), "/ 04/1"},
      {"lists before the first line are passed over",
       DialogueScriptBuilder()
           .participants({3})
           .state_changes(0, {{0, 0}})
           .replies({DialogueReplyPlan("lost")})
           .scripts(DescriptionBuilder().count(1).group().item(ScriptPayload(0x1106)).end_group())
           .line(0, DialogueLinePlan(0))
           .end(),
       "0/0"},
      {"a negative node index passes over the line and its lists",
       DialogueScriptBuilder().line(-1, DialogueLinePlan(0)).participants({3}).line(0, DialogueLinePlan(1)).end(),
       "00/1"},
      {"a negative line number passes over the line and its lists",
       DialogueScriptBuilder().line(0, DialogueLinePlan(-2)).replies({DialogueReplyPlan("lost")}).line(0, DialogueLinePlan(0)).end(),
       "0/0"},
      {"items shorter than their fields are passed over",
       DialogueScriptBuilder()
           .line(0, DialogueLinePlan(0))
           .list(kParticipantListWord, {Bytes{3, 0, 0}})
           .list(kFirstStateChangeWord, {Bytes{1, 0, 1}})
           .list(kReplyListWord, {long_reply})
           .end(),
       "0/0"},
      {"a line block cut by the end",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kDialogueLineWord).word(1).raw(
           Bytes(kDialogueLineBlockBytes - 1, 0)),
       "0/0"},
      {"an item that runs past the end",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kParticipantListWord).word(10).raw({3, 0, 0, 0}),
       "0/0"},
      {"a list cut after an item",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kReplyListWord).word(
           static_cast<std::uint16_t>(kDialogueReplyItemBytes)).raw(DialogueReplyPlan("cut").bytes()),
       "0/0r"},
      {"a negative item length ends the stream",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kParticipantListWord).word(0xFFFE).line(1, DialogueLinePlan(0)),
       "0/0"},
      {"an odd byte after a separator",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kListEndWord).raw({0x28}), "0/0"},
  };
  for (const ScriptShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_entry();
    // The helper at the end of the loop demands exactly one load, so the recorder starts anew for
    // each case.
    reset_resource_blobs();
    serve(c.script);
    load();
    EXPECT_EQ(shape(), c.shape);
    expect_loaded_within_the_resource();
  }
}

// A participant sets the bit of its number modulo 32, so 40 gives bit 8 and -1 gives bit 31. The
// value 16 fills the whole mask wherever it stands in the list; {3, 16, 40} shows that a later
// entry does not narrow it again.
TEST_F(DialogueLoader, TheParticipantListSetsTheMask) {
  const struct {
    std::vector<std::int32_t> participants;
    std::uint32_t mask;
  } cases[] = {
      {{3}, 1u << 3},
      {{40}, 1u << 8},
      {{-1}, 1u << 31},
      {{16}, 0xFFFFFFFF},
      {{16, 3}, 0xFFFFFFFF},
      {{3, 16, 40}, 0xFFFFFFFF},
      {{0, 31}, 0x80000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    reset_entry();
    serve(DialogueScriptBuilder().line(0, DialogueLinePlan(0)).participants(c.participants).end());
    load();
    EXPECT_EQ(first_line(0).participants().get(), c.mask);
  }
  reset_entry();
  serve(DialogueScriptBuilder().line(0, DialogueLinePlan(0)).end());
  load();
  EXPECT_EQ(first_line(0).participants().get(), 0u);
}

TEST_F(DialogueLoader, WithoutTheCopyFlagStatesStayAndGrownBytesAreZero) {
  serve(DialogueScriptBuilder().line(0, DialogueLinePlan(1).state(5)).end());
  load(1);
  EXPECT_EQ(states(0), "05");
  serve(DialogueScriptBuilder().line(0, DialogueLinePlan(3).state(7)).line(0, DialogueLinePlan(1).state(6)).end());
  load(0);
  EXPECT_EQ(shape(), "0500/1,3,1");
}

TEST_F(DialogueLoader, AMissingResourceLeavesTheEntryAsItWas) {
  load();
  EXPECT_EQ(entry().node_count().get(), 0);
  EXPECT_EQ(entry().first_node().get(), DialogueScriptEntry::kNotPooled);
  EXPECT_EQ(entry().nodes().get(), 0u);
  // The load is still tried and recorded; it yields no block, so there is nothing to release.
  EXPECT_EQ(g_resource_blobs.loads.size(), 1u);
  EXPECT_TRUE(g_resource_blobs.releases.empty());
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(DialogueLoader, TheNameIsCutToItsBuffer) {
  // The 300 letters alone overfill the buffer, so the two keys at the end never show. What remains
  // is 255 characters, which with the terminator makes 256 bytes.
  poke_text(kDialogueScriptNameFormat, std::string(300, 'N') + "%d%d");
  load();
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  EXPECT_EQ(g_resource_blobs.loads[0].name, std::string(255, 'N'));
}

struct BrokenGrammarCase {
  const char* name;
  DialogueScriptBuilder script;
  AssertionFailure assertion;
};

TEST_F(DialogueLoader, ABrokenGrammarEndsTheGameWithItsTexts) {
  // Participant, state-change and reply lists each have their own assertion for a wrong word
  // behind an item; a word unknown outside a list has a fourth. The last value of each is its
  // message, which returns in the set of documented ends below.
  constexpr AssertionFailure kUnknownToken{0x4FDC61, 0x4FDC52, 0x4FDC7C, 0x4FDC65, 816, kUnknownTokenMessage};
  constexpr AssertionFailure kParticipantEnd{0x4FDAF3, 0x4FDAE0, 0x4FDB0E, 0x4FDAF7, 722, 0x4FDB32};
  constexpr AssertionFailure kStateChangeEnd{0x4FDB6F, 0x4FDB5C, 0x4FDB8A, 0x4FDB73, 771, 0x4FDBAE};
  constexpr AssertionFailure kReplyEnd{0x4FDC01, 0x4FDBEF, 0x4FDC1C, 0x4FDC05, 808, 0x4FDC40};
  // Four bytes are a full participant or state-change item, so the item itself is accepted and
  // only the word behind it breaks the grammar.
  const Bytes item = {3, 0, 0, 0};
  const std::vector<BrokenGrammarCase> cases = {
      {"an unknown token", DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(0x1136).end(), kUnknownToken},
      {"an unknown first token", DialogueScriptBuilder().word(0x1124).end(), kUnknownToken},
      {"a participant item followed by another list's token",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(kParticipantListWord).word(4).raw(item).word(0x1130),
       kParticipantEnd},
      {"a state-change item followed by the next list's token",
       DialogueScriptBuilder().line(0, DialogueLinePlan(0)).word(0x1131).word(4).raw(item).word(0x1132),
       kStateChangeEnd},
      {"a reply followed by a line",
       DialogueScriptBuilder()
           .line(0, DialogueLinePlan(0))
           .word(kReplyListWord)
           .word(static_cast<std::uint16_t>(kDialogueReplyItemBytes))
           .raw(DialogueReplyPlan("yes").bytes())
           .line(0, DialogueLinePlan(1)),
       kReplyEnd},
  };
  for (const BrokenGrammarCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_entry();
    // Drops what the previous case's end recorded, so the comparison below sees this case alone.
    g_service_fakes = {};
    arm_assertion(c.assertion);
    serve(c.script);
    expect_game_end([] { load(); });
    expect_assertion(c.assertion);
  }
}

TEST_F(DialogueLoader, AnEmbeddedScriptListPastTheEndIsAMalformedResource) {
  // The embedded list announces one item and opens its group, then the resource stops. The loader
  // passes over its own lists when they are cut, but here the game ends with a fatal error that
  // names the script.
  serve(DialogueScriptBuilder().line(0, DialogueLinePlan(0)).scripts(DescriptionBuilder().count(1).group()));
  expect_game_end([] { load(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), std::string("Malformed resource ") + kTestScriptName);
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(DialogueLoader, ALineThatCannotBeAllocatedEndsTheGame) {
  serve(rich_dialogue_script());
  // The rich script holds lines, so the loader is sure to ask for a block of a line's size, the
  // allocation meant to fail.
  expect_out_of_memory_end(DialogueLine::kBytes, 1, [] { load(); });
}

// Damaged copies of a rich script end in loaded nodes, the loader's own
// ends or those of the embedded lists' parser, never behind the resource.
TEST_F(DialogueLoader, DamagedScriptsEndInLoadedNodesOrDocumentedEnds) {
  // The first four are the messages of the grammar assertions tested above. Together with the
  // malformed-resource text, the set forms the ends that count_end is told to expect.
  const std::set<std::uint32_t> documented = {
      kUnknownTokenMessage, 0x4FDB32, 0x4FDBAE, 0x4FDC40,
      // the embedded script lists' parser
      0x4FE146, 0x4FE0EC, 0x4FE015, 0x4FE085, 0x4FE672};
  const std::string malformed = std::string("Malformed resource ") + kTestScriptName;
  ResourceMutator mutator(76, {kDialogueLineWord, kParticipantListWord, kFirstStateChangeWord, 0x1133,
                               kReplyListWord, kDialogueScriptsWord, kListEndWord, kGroupStartWord,
                               kGroupEndWord});
  // Each round damages this unchanged original, so faults do not pile up from one round to the
  // next.
  const Bytes original = rich_dialogue_script().bytes();
  ParseEnds ends;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    reset_entry();
    forget_resource_loads();
    g_resource_blobs.blobs[kTestScriptName] = mutator.mutant(original);
    count_end([] { load(); }, documented, malformed, ends);
  }
  // Both counts must be above zero: if each mutant loaded, or none did, the rounds would have
  // tried only one of the two outcomes.
  EXPECT_GT(ends.parsed, 0);
  EXPECT_GT(ends.documented, 0);
  EXPECT_FALSE(read_past_a_resource());
}

}  // namespace
