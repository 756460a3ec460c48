// Entering scripted conversations: the script table found or grown by keys,
// the outermost conversation's text block and speaker, the load, play and
// unload loop, and single line states changed without playing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/shell/grow_array.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_talk_test.h"

namespace {

constexpr std::uint32_t kStartSaid = 0x00B30000;
constexpr std::uint32_t kStartSprite = 0x00B40000;
constexpr std::int32_t kStartNode = 0;
constexpr std::int32_t kStartParticipant = 3;

class DialogueStart : public DialogueTalkTest {
 protected:
  // Starts at node 0 with participant 3 and returns the address of the script's entry. The said
  // byte is first set to 0xAA, so a later 0 or 1 proves that the call wrote it.
  static std::uint32_t start(std::int32_t first_key, std::int32_t second_key, std::int32_t run = 1) {
    wr8(kStartSaid, 0xAA);
    return game_call<GameFn::dialogue_start>(first_key, second_key, kStartNode, kStartParticipant,
                                             run, kStartSaid);
  }
  // The block address is read at each call because the table moves when it grows; an entry kept
  // from before a start can be stale after it.
  static DialogueScriptEntry table_entry(std::uint32_t index) {
    return DialogueScriptEntry(kDialogueScriptTable.block.get() + index * DialogueScriptEntry::kBytes);
  }
  // The run records one line entry, as the node player does.
  static std::uint32_t record_a_line(const RecordedCall&) {
    // Appends 6 bytes without filling them in, growing the block before the used count is raised.
    // After dialogue_text_begin, which leaves 4 bytes used, the count becomes 10.
    const std::uint32_t used = kDialogueBlockUsed.get();
    game_call<GameFn::grow_array>(kDialogueBlock.address(), kDialogueBlockCapacity.address(),
                                  used + 6, 1, 0u);
    kDialogueBlockUsed.set(used + 6);
    return 1;
  }
};

// A first key of 0 is stored as 0x5F, the underscore, so both spellings find the same entry.
// Changing only the second key, from -2 to -3, is enough to append another.
TEST_F(DialogueStart, KeysZeroAndUnderscoreNameOneEntryAndANewPairAppendsOne) {
  fake_neighbour(GameFn::dialogue_run_script, 1);
  const std::uint32_t first = start(0, -2, 0);
  EXPECT_EQ(start(0x5F, -2, 0), first);
  const DialogueScriptEntry entry(first);
  EXPECT_EQ(entry.first_key().get(), 0x5F);
  // Keys are kept as bytes, so -2 reads back as 0xFE.
  EXPECT_EQ(entry.second_key().get(), 0xFE);
  EXPECT_EQ(entry.node_count().get(), 0);
  EXPECT_EQ(entry.first_node().get(), DialogueScriptEntry::kNotPooled);
  EXPECT_EQ(kDialogueScriptTable.count.get(), 1u);
  EXPECT_NE(start(0x5F, -3, 0), first);
  EXPECT_EQ(kDialogueScriptTable.count.get(), 2u);
  // Without the run flag nothing of the text block or the speaker is touched.
  EXPECT_EQ(kDialogueBlock.get(), 0u);
  EXPECT_EQ(rd8(kStartSaid), 1);
  // The first start's call is checked: entry, node 0, participant 3 and run flag 0. The fifth
  // argument is an address, so its word is read through guest memory and not compared directly.
  const std::vector<std::uint32_t> run = calls_of(GameFn::dialogue_run_script)[0].arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(run.begin(), run.begin() + 4),
            (std::vector<std::uint32_t>{first, 0, kStartParticipant, 0}));
  EXPECT_EQ(rd32(run[4]), 1u);
}

// The faked run answers 1 both times, yet the said byte is 0 after the first start and 1 after the
// second: for an outermost run it follows what was recorded, not the run's answer.
TEST_F(DialogueStart, AnOutermostRunCommitsWhatItRecordedAndFreesAnEmptyBlock) {
  fake_neighbour(GameFn::scene_update);
  fake_neighbour(GameFn::dialogue_run_script, 1);
  start(kTestFirstKey, -2);
  EXPECT_EQ(rd8(kStartSaid), 0);
  EXPECT_EQ(kDialogueBlock.get(), 0u);
  EXPECT_TRUE(history_blocks().empty());
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(calls_of(GameFn::scene_update)[0].arguments[0], 0x60FA10u);
  EXPECT_EQ(calls_of(GameFn::scene_update)[0].arguments[1], 2u);

  fake_neighbour(GameFn::dialogue_run_script, &DialogueStart::record_a_line);
  start(kTestFirstKey, -2);
  EXPECT_EQ(rd8(kStartSaid), 1);
  ASSERT_EQ(history_blocks().size(), 1u);
  // The committed size is 12: the 4 bytes in use at the beginning, the 6 of the recorded line and
  // 2 added when the block is closed.
  EXPECT_EQ(rd32(history_blocks()[0]), 4u + 6u + 2u);
  EXPECT_EQ(kDialogueNesting.get(), 0);
}

// Nesting is set to 1 by hand to stand for a conversation already running. The start must add its
// 6 bytes to the open block, giving 10, and bring the nesting back to 1, while closing the block
// and the speaker is left to the outer conversation.
TEST_F(DialogueStart, ANestedStartLeavesTheBlockAndTheSpeakerAlone) {
  fake_neighbour(GameFn::scene_update);
  fake_neighbour(GameFn::dialogue_run_script, &DialogueStart::record_a_line);
  game_call<GameFn::dialogue_text_begin>();
  const std::uint32_t block = kDialogueBlock.get();
  kDialogueNesting.set(1);
  kDialogueSpeakerSprite.set(kStartSprite);
  kDialogueClosingSequence.set(30);
  start(kTestFirstKey, -2);
  EXPECT_EQ(rd8(kStartSaid), 1);
  EXPECT_EQ(kDialogueNesting.get(), 1);
  EXPECT_EQ(kDialogueBlock.get(), block);
  EXPECT_EQ(kDialogueBlockUsed.get(), 10u);
  EXPECT_EQ(kDialogueSpeakerSprite.get(), kStartSprite);
  EXPECT_EQ(kDialogueClosingSequence.get(), 30);
  EXPECT_TRUE(calls_of(GameFn::scene_update).empty());
}

// The run leaves the sequence behind, the flags are what the sprite answers, and waits is the
// expected number of rounds of dialog loop and frame flush.
struct ClosingCase {
  std::int32_t sequence;
  std::uint32_t sprite_flags;
  std::size_t waits;
};

TEST_F(DialogueStart, TheSpeakersClosingSequenceIsWaitedForOnlyWhenItLasts) {
  // Sequence 11 is set but not waited for, even with flag 1. Sequence 12 is waited for with flag 1
  // and not with flag 0. With -1 there is no closing sequence, so none is set on the sprite.
  const ClosingCase cases[] = {{11, 1, 0}, {12, 1, 2}, {12, 0, 0}, {-1, 1, 0}};
  for (const ClosingCase& c : cases) {
    GameCallRecorder recorder;
    recorder.fake(GameFn::scene_update, 2);
    // The speaker is set inside the run, so the calls checked below belong to the closing that
    // dialogue_start does after the run has returned.
    recorder.fake(GameFn::dialogue_run_script, 5, [&](const RecordedCall&) -> std::uint32_t {
      kDialogueSpeakerSprite.set(kStartSprite);
      kDialogueClosingSequence.set(c.sequence);
      kDialogueTalkSequence.set(37);
      return 1;
    });
    recorder.fake(GameFn::sprite_set_sequence, 2);
    recorder.fake(GameFn::sprite_get_flags, 1, [&](const RecordedCall&) { return c.sprite_flags; });
    // The first two reads still show the closing sequence and the third shows 0, which ends the
    // wait after two rounds.
    int reads = 0;
    recorder.fake(GameFn::sprite_get_sequence, 1, [&](const RecordedCall&) {
      return static_cast<std::uint32_t>(++reads <= 2 ? c.sequence : 0);
    });
    recorder.fake(GameFn::run_modal_dialog, 2);
    recorder.fake(GameFn::N_hr_flush, 0);
    start(kTestFirstKey, -2);
    EXPECT_EQ(recorder.calls_of(GameFn::run_modal_dialog).size(), c.waits) << c.sequence;
    EXPECT_EQ(recorder.calls_of(GameFn::N_hr_flush).size(), c.waits);
    // Without a closing sequence the speaker is not reset either, so the checks below do not apply
    // to this case.
    if (c.sequence == -1) {
      EXPECT_TRUE(recorder.calls_of(GameFn::sprite_set_sequence).empty());
      EXPECT_EQ(kDialogueSpeakerSprite.get(), kStartSprite);
      continue;
    }
    EXPECT_EQ(recorder.calls_of(GameFn::sprite_set_sequence),
              (std::vector<RecordedCall>{{GameFn::sprite_set_sequence,
                                          {kStartSprite, static_cast<std::uint32_t>(c.sequence)}}}));
    if (c.waits != 0) {
      EXPECT_EQ(recorder.calls_of(GameFn::run_modal_dialog)[0].arguments,
                (std::vector<std::uint32_t>{kStartSprite, 4}));
    }
    EXPECT_EQ(kDialogueSpeakerSprite.get(), 0u);
    EXPECT_EQ(kDialogueClosingSequence.get(), -1);
    EXPECT_EQ(kDialogueTalkSequence.get(), -1);
    EXPECT_EQ(kDialogueTalkSequenceEnd.get(), -1);
  }
}

TEST_F(DialogueStart, TheEntryReturnedIsTheOneInTheTableAfterNestedStartsMovedIt) {
  fake_neighbour(GameFn::scene_update);
  // The flag keeps the fake from recursing: each of its own starts calls the fake again, which
  // must then simply answer 1. It begins as true so that the first start adds just the one entry.
  bool nested = true;
  fake_neighbour(GameFn::dialogue_run_script, [&](const RecordedCall&) -> std::uint32_t {
    if (nested) return 1;
    nested = true;
    for (std::int32_t key = 1; key <= 60; ++key) start(20, key, 0);
    return 1;
  });
  start(kTestFirstKey, -2, 0);  // the entry exists before the run
  const std::uint32_t before = table_entry(0).address();
  nested = false;
  const std::uint32_t after = start(kTestFirstKey, -2);
  // One entry from the test and 60 from the nested starts make 61, enough growth to move the
  // table. The returned address must therefore be looked up after the run.
  EXPECT_EQ(kDialogueScriptTable.count.get(), 61u);
  EXPECT_NE(table_entry(0).address(), before);
  EXPECT_EQ(after, table_entry(0).address());
}

// The player's answer is the next node to play: from node 2 the fake answers 5, then 6, then -1,
// which ends the loop. The run flag 0x101 counts as set because its low byte is 1.
TEST_F(DialogueStart, RunLoadsPlaysUntilTheEndAndUnloadsTheEntryAsRepointed) {
  const std::uint32_t moved = 0x00B50000;
  std::vector<std::int32_t> nodes;
  fake_neighbour(GameFn::dialogue_load_script, [](const RecordedCall& call) -> std::uint32_t {
    DialogueScriptEntry(call.arguments[0]).node_count().set(3);
    return 0;
  });
  fake_neighbour(GameFn::dialogue_unload_script);
  fake_neighbour(GameFn::dialogue_play_node, [&](const RecordedCall& call) -> std::uint32_t {
    nodes.push_back(static_cast<std::int32_t>(call.arguments[1]));
    // The run passes the address of a word holding the entry. Overwriting that word here must
    // change which entry is unloaded at the end.
    wr32(call.arguments[0], moved);  // a nested conversation moved the table
    return nodes.size() < 3 ? static_cast<std::uint32_t>(nodes.size() + 4) : 0xFFFFFFFFu;
  });
  const std::uint32_t played = 0x00B60000;
  EXPECT_EQ(game_call<GameFn::dialogue_run_script>(entry().address(), 2, kStartParticipant, 0x101,
                                                   played),
            1u);
  EXPECT_EQ(nodes, (std::vector<std::int32_t>{2, 5, 6}));
  EXPECT_EQ(calls_of(GameFn::dialogue_load_script)[0].arguments[1], 1u);
  EXPECT_EQ(calls_of(GameFn::dialogue_play_node)[0].arguments[3], played);
  EXPECT_EQ(calls_of(GameFn::dialogue_unload_script)[0].arguments[0], moved);

  // Nodes loaded but the node's lines not: loaded without the states; the
  // low byte of the run flag alone counts.
  reset_entry();
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("a")).end();
  serve(script);
  load();
  // The unload keeps the pooled node and its state bytes but frees the lines, which is the
  // condition the second half needs.
  unload();
  GameCallRecorder recorder;
  recorder.fake(GameFn::dialogue_load_script, 2);
  recorder.fake(GameFn::dialogue_unload_script, 1);
  recorder.fake(GameFn::dialogue_play_node, 4, [](const RecordedCall&) { return 0xFFFFFFFFu; });
  game_call<GameFn::dialogue_run_script>(entry().address(), 0, 0, 0x100, played);
  EXPECT_TRUE(recorder.calls().empty());
  game_call<GameFn::dialogue_run_script>(entry().address(), 0, 0, 1, played);
  EXPECT_EQ(recorder.calls_of(GameFn::dialogue_load_script)[0].arguments[1], 0u);
  EXPECT_EQ(recorder.calls_of(GameFn::dialogue_unload_script).size(), 1u);
}

// Serves a script whose states are "24" for node 0 and "1" for node 1. Nothing is loaded in
// advance, so the first set has to enter and load the script itself.
class DialogueLineState : public DialogueStart {
 protected:
  void SetUp() override {
    DialogueStart::SetUp();
    DialogueScriptBuilder script;
    script.line(0, DialogueLinePlan(0).text("a").state(2))
        .line(0, DialogueLinePlan(1).text("b").state(4))
        .line(1, DialogueLinePlan(0).text("c").state(1))
        .end();
    serve(script);
  }
  static void set(std::int32_t node, std::int32_t line, std::int32_t value) {
    game_call<GameFn::dialogue_set_line_state>(kTestFirstKey, -2, node, line, value);
  }
  // Reads entry 0, which is right only while this script is the first one in the table.
  static std::string states_of(std::int32_t node) { return states(table_entry(0), node); }
};

TEST_F(DialogueLineState, LoadsANewScriptOnceAndStoresStatesButNeverOverALockedOne) {
  set(0, 0, 0x103);
  EXPECT_EQ(kDialogueScriptTable.count.get(), 1u);
  EXPECT_EQ(table_entry(0).node_count().get(), 2);
  EXPECT_EQ(states_of(0), "34");
  set(0, 1, 2);
  set(1, 0, 2);
  EXPECT_EQ(states_of(0), "34");
  EXPECT_EQ(states_of(1), "2");
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_EQ(kDialogueNodePool.count.get(), 2u);  // pooled once
  EXPECT_EQ(kDialogueBlock.get(), 0u);
}

TEST_F(DialogueLineState, ALineOrANegativeNodeOutOfRangeChangesNothing) {
  for (const auto& [node, line] : std::vector<std::pair<int, int>>{{0, 2}, {0, -1}, {-1, 0}}) {
    g_service_fakes = {};
    set(node, line, 1);
    EXPECT_EQ(g_service_fakes.prints.size(), 1u) << node << "," << line;
    EXPECT_EQ(states_of(0), "24");
    EXPECT_EQ(states_of(1), "1");
  }
}

// The script has nodes 0 and 1, so 2 is the first one beyond it. Unlike node -1, which only prints
// a message, it ends in a fatal with code 0.
TEST_F(DialogueLineState, ANodeBeyondTheScriptEndsTheGame) {
  expect_game_end([] { set(2, 0, 1); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
}

}  // namespace
