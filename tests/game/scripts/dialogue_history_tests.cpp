// The record of what was said: the open text block and its commit into the
// ten-block history, texts said outside scripts, the history made readable
// again, the voice-name ring and the replay of its samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_talk_test.h"

namespace {

constexpr std::uint8_t kOtherFirstKey = 8;
// The second key takes one unsigned byte in a history entry, but the name shows -2, so byte 254
// must be read as a signed number when the file name is made.
constexpr const char* kOtherScriptName = "D8_-2.DLG";

class DialogueHistory : public DialogueTalkTest {
 protected:
  // A null result becomes "(none)", which keeps "no text made" apart from an empty text.
  static std::string format(std::int32_t n) {
    const std::uint32_t text = game_call<GameFn::dialogue_format_lines>(n);
    return text == 0 ? "(none)" : peek_text(text);
  }
  static std::vector<std::uint8_t> text_entry(const std::string& text) {
    // The bytes 00 FF stand where a line entry has its two keys and mark free text, which runs to
    // a zero byte. "Ann: hi" therefore takes 2 + 7 + 1 = 10 bytes.
    std::vector<std::uint8_t> bytes{0x00, 0xFF};
    // Sized whole first: GCC 12 at -O2 bounds a copy into grown storage by the old size.
    bytes.reserve(bytes.size() + text.size() + 1);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }
  static std::vector<std::uint8_t> concat(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  }
};

TEST_F(DialogueHistory, CommitClosesTheOpenBlockIntoTheHistoryOnly) {
  // Committing with no block open must add nothing to the history.
  game_call<GameFn::dialogue_text_commit>();
  EXPECT_TRUE(history_blocks().empty());

  game_call<GameFn::dialogue_text_begin>();
  const std::uint32_t block = kDialogueBlock.get();
  // The first four bytes are set aside for the length word, which the commit fills in.
  EXPECT_EQ(kDialogueBlockUsed.get(), 4u);
  game_call<GameFn::dialogue_text_commit>();
  EXPECT_EQ(kDialogueBlock.get(), 0u);
  EXPECT_EQ(history_blocks(), std::vector<std::uint32_t>{block});
  // The commit appends FF FF as the end mark and then stores the total length, 4 + 2 = 6, low byte
  // first. The block itself moves into the history, so its address is unchanged.
  EXPECT_EQ(block_bytes(block), (std::vector<std::uint8_t>{6, 0, 0, 0, 0xFF, 0xFF}));
}

TEST_F(DialogueHistory, KeepsTheTenNewestBlocksAndFreesTheOldest) {
  std::vector<std::uint32_t> blocks;
  for (int i = 0; i < 11; ++i) {
    game_call<GameFn::dialogue_text_begin>();
    blocks.push_back(kDialogueBlock.get());
    game_call<GameFn::dialogue_text_commit>();
  }
  // The history runs from newest to oldest, hence the reverse iterators. Stopping one short of
  // `rend()` leaves out block 0, the one pushed out by the eleventh commit.
  const std::vector<std::uint32_t> kept(blocks.rbegin(), blocks.rend() - 1);
  EXPECT_EQ(history_blocks(), kept);
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, blocks[0]);
}

TEST_F(DialogueHistory, TextsAreRecordedOnlyWhileTheLogIsOn) {
  const std::uint32_t speaker = add_object(1, "Ann");
  const std::uint32_t text = 0x00B20000;
  poke_text(text, "hi");

  // With the log off the call must not even open a block, so both the history and the open block
  // are checked.
  kDialogueLogSwitch.set(0);
  game_call<GameFn::dialogue_text_add>(speaker, text);
  EXPECT_TRUE(history_blocks().empty());
  EXPECT_EQ(kDialogueBlock.get(), 0u);

  kDialogueLogSwitch.set(1);
  // With no block open, the call makes and commits one of its own: 4 for the length word, 10 for
  // the entry and 2 for the end mark give 16. The name is followed by '>' here, but by ':' when a
  // block is already open.
  game_call<GameFn::dialogue_text_add>(speaker, text);  // outside a conversation
  ASSERT_EQ(history_blocks().size(), 1u);
  EXPECT_EQ(block_bytes(history_blocks()[0]),
            concat({{16, 0, 0, 0}, text_entry("Ann> hi"), {0xFF, 0xFF}}));
  EXPECT_EQ(kDialogueBlock.get(), 0u);

  game_call<GameFn::dialogue_text_begin>();  // inside one: the open block grows
  game_call<GameFn::dialogue_text_add>(speaker, text);
  // The history still has one block because the second text waits in the open block until that is
  // committed.
  EXPECT_EQ(history_blocks().size(), 1u);
  EXPECT_EQ(kDialogueBlockUsed.get(), 4u + 10u);
  EXPECT_EQ(peek_bytes(kDialogueBlock.get() + 4, 10), text_entry("Ann: hi"));
}

TEST_F(DialogueHistory, FormatsEachEntryOnItsOwnLineWithoutGrowingThePools) {
  add_object(0, "Ann");
  add_object(2, "Bob");
  DialogueScriptBuilder first;
  // The line numbers 1 and 3 differ from their positions 0 and 1, so a lookup by position instead
  // of by number would show the wrong text.
  first.line(0, DialogueLinePlan(1).text("Hello there").partner('2'))
      .replies({DialogueReplyPlan("Fine"), DialogueReplyPlan("Bad")})
      .line(0, DialogueLinePlan(3).text(voiced_text("Voiced", "0123")))
      .end();
  serve(first);
  DialogueScriptBuilder other;
  other.line(0, DialogueLinePlan(0).text("Other")).end();
  g_resource_blobs.blobs[kOtherScriptName] = other.bytes();

  push_history_block(concat({
      {kTestFirstKey, kTestSecondKey, 0, 1, 0, 1},
      text_entry("Ann: aside"),
      {kOtherFirstKey, kTestSecondKey, 0, 0, 255, 0},
      {kTestFirstKey, kTestSecondKey, 0, 9, 0, 0},  // no such line: passed over
      {kTestFirstKey, kTestSecondKey, 0, 3, 20, 0},
  }));

  const std::size_t live_before = live_heap_blocks().size();
  // The voice field added to "Voiced" must not show up in the readable text.
  EXPECT_EQ(format(0),
            "Ann: Hello there\nBob> Bad\nAnn: aside\nNobody: Other\nNobody: Voiced\n");
  EXPECT_EQ(format(1), "(none)");
  // The scripts are loaded just to fetch their texts. If unloading them filled the pools as after
  // a conversation, reading the history would make the saved state grow.
  EXPECT_EQ(kDialogueNodePool.count.get(), 0u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 0u);
  // Of the scripts loaded, nothing is left: only the text made.
  EXPECT_EQ(live_heap_blocks().size(), live_before + 1);
}

TEST_F(DialogueHistory, FormattingAnEmptyHistoryOrADamagedBlockStaysInside) {
  EXPECT_EQ(format(0), "(none)");
  // A text entry whose terminator lies behind the block's length.
  const std::uint32_t block = push_history_block(text_entry("cut"));
  // The entry needs 6 bytes, but a length of 8 leaves 4 after the length word: 00, FF, 'c' and
  // 'u'. The reader must give up at that limit and not run on to the zero byte beyond it.
  wr32(block, 4 + 4);
  EXPECT_EQ(format(0), "(none)");
}

struct VoiceNameCase {
  std::int32_t letter, speaker, code, value_1, value_2;
  const char* name;  // nullptr: no voice
};

TEST_F(DialogueHistory, VoiceNamesByCase) {
  // The first case gives code, first value, speaker, second value. Code 254 changes the prefix to
  // G and puts the speaker directly after the code. A value of -1 means there is no voice.
  const VoiceNameCase cases[] = {
      {0, 3, 5, 7, 9, "P5_7_3_9"},
      {'l', 12, 5, 7, 9, "5l7_255_9"},  // speakers above 9 are 255
      {0, -1, 5, 7, 9, "P5_7_255_9"},
      {'t', 2, 254, 4, 6, "G254_2_4_6"},
      {0, 1, 123456, 123456, 123456, "P123456_12345"},  // kept to 13 characters
      {0, 3, 5, -1, 9, nullptr},
      {0, 3, 5, 7, -1, nullptr},
  };
  for (const VoiceNameCase& c : cases) {
    // The buffers are refilled for each case, so a refused name can be shown to leave both the
    // texts and their order alone.
    for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
      wr32(kVoiceNameTable + 4 * i, kTalkVoiceBuffers + 16 * i);
      poke_text(kTalkVoiceBuffers + 16 * i, "old" + std::to_string(i));
    }
    const std::uint32_t name =
        game_call<GameFn::dialogue_voice_name>(c.letter, c.speaker, c.code, c.value_1, c.value_2);
    if (c.name == nullptr) {
      EXPECT_EQ(name, 0u);
      EXPECT_EQ(voice_names(), (std::vector<std::string>{"old0", "old1", "old2"}));
    } else {
      ASSERT_NE(name, 0u);
      EXPECT_EQ(peek_text(name), c.name);
      EXPECT_EQ(voice_names()[0], c.name);
    }
  }
}

TEST_F(DialogueHistory, VoiceNamesRotateThroughThreeBuffers) {
  std::vector<std::uint32_t> buffers;
  for (std::int32_t i = 0; i < 4; ++i) {
    game_call<GameFn::dialogue_voice_name>(0, 1, i, 1, 1);
    // The front slot is noted after each call, since the newest name goes there.
    buffers.push_back(rd32(kVoiceNameTable));
  }
  EXPECT_EQ(voice_names(), (std::vector<std::string>{"P3_1_1_1", "P2_1_1_1", "P1_1_1_1"}));
  // The pointers rotate, not the texts: with three buffers the fourth name reuses the buffer of
  // the first, and "P0_1_1_1" is gone.
  EXPECT_EQ(buffers[3], buffers[0]);
  EXPECT_NE(buffers[1], buffers[0]);
  EXPECT_NE(buffers[2], buffers[0]);
}

TEST_F(DialogueHistory, ResetEmptiesTheHistoryAndTheVoiceNames) {
  for (std::int32_t i = 0; i < 3; ++i) game_call<GameFn::dialogue_voice_name>(0, 1, i, 1, 1);
  const std::uint32_t closed = push_history_block({});
  game_call<GameFn::dialogue_text_begin>();
  const std::uint32_t open = kDialogueBlock.get();
  game_call<GameFn::dialogue_text_reset>();
  EXPECT_EQ(rd32(kDialogueHistory), 0u);
  EXPECT_EQ(kDialogueBlock.get(), 0u);
  // The three texts are emptied while the slots still point at readable buffers, which later names
  // need.
  EXPECT_EQ(voice_names(), (std::vector<std::string>{"", "", ""}));
  std::vector<std::uint32_t> freed;
  for (const FreeCall& call : g_shell_fakes.frees) freed.push_back(call.block);
  // The open block is freed before the history's blocks, and nothing else is freed.
  EXPECT_EQ(freed, (std::vector<std::uint32_t>{open, closed}));
}

class DialogueVoiceReplay : public DialogueTalkTest {
 protected:
  void SetUp() override {
    DialogueTalkTest::SetUp();
    fake_neighbour(GameFn::resource_exists, [](const RecordedCall& call) -> std::uint32_t {
      // A missing resource answers 0x100, whose low byte is zero. The caller has to test the low
      // byte alone; a test of the whole word would take "MISSING" for present.
      return peek_text(call.arguments[0]) != "MISSING" ? 1 : 0x100;
    });
    fake_neighbour(GameFn::sound_open_stream, [this](const RecordedCall& call) -> std::uint32_t {
      opened_.push_back(peek_text(call.arguments[1]));
      // Handles count up from 1, so none is zero and each sample gets its own poll counter.
      return static_cast<std::uint32_t>(opened_.size());
    });
    // Each sample sounds for two polls.
    fake_neighbour(GameFn::sound_is_playing, [this](const RecordedCall& call) -> std::uint32_t {
      return ++polls_[call.arguments[0]] <= 2 ? 1 : 0;
    });
    fake_neighbour(GameFn::key_poll_char, [this](const RecordedCall&) -> std::uint32_t {
      // Each element stands for one key press and is removed once read; its true or false value
      // does not matter.
      return keys_.empty() ? 0 : (keys_.erase(keys_.begin()), 'x');
    });
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::N_hr_flush);
    fake_neighbour(GameFn::sound_release);
  }
  void names(const std::vector<std::string>& newest_first) {
    // The texts are written through the table's pointers, so they land in the right slots even
    // after a rotation. The list must hold kVoiceNameCount names.
    for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) poke_text(rd32(kVoiceNameTable + 4 * i), newest_first[i]);
  }

  std::vector<std::string> opened_;
  std::map<std::uint32_t, int> polls_;
  std::vector<bool> keys_;
};

TEST_F(DialogueVoiceReplay, PlaysOldestFirstAndPassesOverEmptyAndMissingNames) {
  names({"NEW", "MISSING", "OLD"});
  game_call<GameFn::dialogue_play_voice>();
  EXPECT_EQ(opened_, (std::vector<std::string>{"OLD", "NEW"}));
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 2u);
  // Two samples that each sound for two polls give four passes of the waiting loop.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 4u);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog)[0].arguments[1], 9u);

  opened_.clear();
  names({"", "", ""});
  game_call<GameFn::dialogue_play_voice>();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(DialogueVoiceReplay, AKeyCutsOnlyTheSoundingSample) {
  names({"NEW", "MID", "OLD"});
  keys_ = {true};
  game_call<GameFn::dialogue_play_voice>();
  EXPECT_EQ(opened_, (std::vector<std::string>{"OLD", "MID", "NEW"}));
  // One pass for the cut sample, two for each of the others.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 5u);
  // The sample cut short by the key must be released as well, so the count is three and not two.
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 3u);
}

}  // namespace
