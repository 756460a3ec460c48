// A chosen line played: its voice, the windows of the line and of its
// reply, its record in the open text block, and its effects, which may
// start other conversations that move the script table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/records/script_context.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_play_test.h"

namespace {

// The value a played line should return; it differs from -1 and from the first nodes, so it can
// only come from the line's own field.
constexpr std::int16_t kPlayedNextNode = 7;
// The address of a debug text, which the tests compare with the first argument of a recorded
// print.
constexpr std::uint32_t kNoVoiceFieldText = 0x4FD9EE;
constexpr std::uint32_t kNoPartnerText = 0x4FDA35;

class DialogueLinePlayback : public DialoguePlayTest {
 protected:
  // The script of one line said by everyone, with `replies`.
  static void serve_line(const DialogueLinePlan& plan, const std::vector<DialogueReplyPlan>& replies = {}) {
    DialogueScriptBuilder script;
    script.line(0, plan).participants({16});
    // An empty list leaves the reply part out altogether, which is a different case from one reply
    // with an empty text.
    if (!replies.empty()) script.replies(replies);
    script.end();
    serve(script);
    prepare_script();
  }
  static DialogueLinePlan line(const std::string& text, std::int32_t partner = -1) {
    return DialogueLinePlan(0).text(text).state(2).partner(partner).next_node(kPlayedNextNode);
  }
  // The entries recorded in the open block.
  static std::vector<std::uint8_t> recorded() {
    // The first four bytes are the place of the length word, so the entries start after them. A
    // block must be open when this is called.
    return peek_bytes(kDialogueBlock.get() + 4, kDialogueBlockUsed.get() - 4);
  }
};

TEST_F(DialogueLinePlayback, AnEmptyLineShowsOnlyItsReplyAndIsStillRecordedAndApplied) {
  add_object(2, "Partner");
  serve_line(line("", '2'), {DialogueReplyPlan("Answer")});
  game_call<GameFn::dialogue_text_begin>();
  EXPECT_EQ(play(0, -1), kPlayedNextNode);
  // A window is noted as speaker, text, voice and the pair of talk sequences, with -1,-1 for no
  // talking. The empty line opens no window, which leaves just the reply's.
  EXPECT_EQ(windows, std::vector<std::string>{"2|Answer|P0_0_2_0|-1,-1"});
  // The player's participant -1 is stored as the byte 255, and the last byte is the index of the
  // reply that was said.
  EXPECT_EQ(recorded(), (std::vector<std::uint8_t>{kTestFirstKey, kTestSecondKey, 0, 0, 255, 0}));
  EXPECT_EQ(rd32(kPlayInOut), 0u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 1u);
}

struct RecordCase {
  std::int32_t log;
  const char* text;
  const char* reply;  // nullptr: no replies
  std::vector<std::uint8_t> entries;
};

TEST_F(DialogueLinePlayback, LinesAreRecordedWhileLoggedOrAnswered) {
  const std::vector<std::uint8_t> entry{kTestFirstKey, kTestSecondKey, 0, 0, 3, 0};
  // An entry is expected when the reply has text, or when the line has text and the log is on. An
  // empty reply counts for nothing, as the fourth and fifth cases show.
  const RecordCase cases[] = {
      {1, "hi", nullptr, entry}, {0, "hi", nullptr, {}},   {0, "hi", "Answer", entry},
      {0, "", "", {}},           {1, "", "", {}},          {1, "", "Answer", entry},
  };
  for (const RecordCase& c : cases) {
    // The fixture is rebuilt for each case so that windows, objects and the open block of the
    // previous one cannot leak into the next.
    TearDown();
    SetUp();
    add_object(2, "Partner");
    add_object(3, "Speaker");
    std::vector<DialogueReplyPlan> replies;
    if (c.reply != nullptr) replies.emplace_back(c.reply);
    serve_line(line(c.text, '2'), replies);
    game_call<GameFn::dialogue_text_begin>();
    kDialogueLogSwitch.set(c.log);
    play(0, 3);
    EXPECT_EQ(recorded(), c.entries) << c.log << " '" << c.text << "'";
    // Room for the length word and one six-byte entry, 10 bytes, is expected even in the cases
    // that record nothing.
    EXPECT_GE(kDialogueBlockCapacity.get(), 4u + 6u);
  }
}

TEST_F(DialogueLinePlayback, AFirstReplyEndingInAMarkGoesOnInTheSecond) {
  add_object(2, "Partner");
  // The first reply has 254 characters. Dropping its '>' and adding "tail" gives 253 + 4 = 257, so
  // the joined text needs more room than 256 bytes.
  const std::string first = std::string(253, 'a') + ">";
  serve_line(line("hi", '2'), {DialogueReplyPlan(first), DialogueReplyPlan("tail"), DialogueReplyPlan("x")});
  game_call<GameFn::dialogue_text_begin>();
  play(0, -1);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1], "2|" + std::string(253, 'a') + "tail|P0_0_2_0|-1,-1");
  // The two parts belong together, so no reply may be drawn at random here.
  EXPECT_TRUE(calls_of(GameFn::rand).empty());
  EXPECT_EQ(recorded().back(), 2);  // the number of replies less one
}

TEST_F(DialogueLinePlayback, OneOfSeveralRepliesIsDrawnAndASingleOneAlwaysTaken) {
  add_object(2, "Partner");
  serve_line(line("hi", '2'), {DialogueReplyPlan("one").voice(5, 9, 6), DialogueReplyPlan("two").voice(7, 9, 8),
                               DialogueReplyPlan("three")});
  game_call<GameFn::dialogue_text_begin>();
  // The low three bits of the random number are dropped before the remainder is taken. The whole
  // value 39 would give 39 % 3 = 0 and pick "one", so the set bits show that the shift is made.
  drawn = (4u << 3) | 7u;  // 4 % 3 = 1
  play(0, -1);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[1], "2|two|P9_8_2_7|-1,-1");
  EXPECT_EQ(calls_of(GameFn::rand).size(), 1u);
  EXPECT_EQ(recorded().back(), 1);  // the reply that was said

  TearDown();
  SetUp();
  add_object(2, "Partner");
  serve_line(line("hi", '2'), {DialogueReplyPlan("only")});
  play(0, -1);
  EXPECT_EQ(windows.back(), "2|only|P0_0_2_0|-1,-1");
  EXPECT_EQ(calls_of(GameFn::rand).size(), 1u);  // none more
}

struct PartnerCase {
  std::int32_t code;
  bool present;
  const char* window;  // nullptr: no reply window
};

TEST_F(DialogueLinePlayback, RepliesAreSpokenByThePartnerNumberTheCodeGives) {
  // The space is taken off codes up to '0': 34 - 32 = 2 and 48 - 32 = 16. Above that '0' is taken
  // off, so '2' gives 50 - 48 = 2. A small number such as 2 stands for itself. Partner 16 is above
  // 9, so its voice name has 255.
  const PartnerCase cases[] = {
      {' ' + 2, true, "2|re|P0_0_2_0|-1,-1"}, {'0', true, "16|re|P0_0_255_0|-1,-1"},
      {'2', true, "2|re|P0_0_2_0|-1,-1"},     {'2', false, nullptr},
      {2, true, "2|re|P0_0_2_0|-1,-1"},       {-1, true, nullptr},
  };
  for (const PartnerCase& c : cases) {
    TearDown();
    SetUp();
    // Both possible partners are present or absent together, so a wrongly decoded number shows up
    // as the wrong speaker and not as a missing window.
    add_object(2, "Two", c.present);
    add_object(16, "Sixteen", c.present);
    serve_line(line("", c.code), {DialogueReplyPlan("re")});
    play(0, -1);
    EXPECT_EQ(windows, c.window != nullptr ? std::vector<std::string>{c.window}
                                           : std::vector<std::string>{})
        << c.code;
    // A missing code is reported by a debug print, while a partner who is merely absent is passed
    // over.
    if (c.code == -1) {
      ASSERT_EQ(g_service_fakes.prints.size(), 1u);
      EXPECT_EQ(g_service_fakes.prints[0][0], kNoPartnerText);
    }
  }
}

struct PartnerTalkCase {
  std::uint32_t state_flags;
  std::int32_t sequence;
  const char* talk;
};

TEST_F(DialogueLinePlayback, APartnerWithASpriteTalksByItsState) {
  // Flags 0x02 and 0x04 and no flag each choose their own pair. With 0x10 the current sequence
  // decides: 5 and 13 give 30,32, but 10 leaves the partner without a talk animation.
  const PartnerTalkCase cases[] = {
      {0x02, 0, "2,3"}, {0x04, 0, "2,1"}, {0x00, 0, "2,0"},
      {0x10, 5, "30,32"}, {0x10, 13, "30,32"}, {0x10, 10, "-1,-1"},
  };
  for (const PartnerTalkCase& c : cases) {
    TearDown();
    SetUp();
    const std::uint32_t partner = add_object(2, "Two");
    wr32(partner + kObjectSprite, kPlaySprite);
    wr32(partner + kObjectSpriteState, 1);
    sprite_state_flags = c.state_flags;
    sprite_sequence = c.sequence;
    serve_line(line("", '2'), {DialogueReplyPlan("re")});
    play(0, -1);
    EXPECT_EQ(windows, std::vector<std::string>{std::string("2|re|P0_0_2_0|") + c.talk});
  }
}

TEST_F(DialogueLinePlayback, StateChangesSetTheirValuesButNeverOverALockedLine) {
  DialogueScriptBuilder script;
  script.line(0, line("played"))
      .participants({16})
      .state_changes(0, {{0, 1}, {0, 5}})
      .state_changes(1, {{0, 2}})
      .state_changes(2, {{0, 3}})
      .state_changes(3, {{0, 4}});
  for (std::int16_t i = 1; i <= 5; ++i)
    script.line(0, DialogueLinePlan(i).text("other").state(i == 5 ? 4 : 0).partner(-1));
  script.end();
  serve(script);
  prepare_script();
  EXPECT_EQ(play(0, -1), kPlayedNextNode);
  EXPECT_EQ(table_states(0), "231244");
}

TEST_F(DialogueLinePlayback, TheEntryIsRepointedAfterScriptsThatStartedOtherConversations) {
  DialogueScriptBuilder script;
  script.line(0, line("hi"))
      .participants({16})
      .scripts(one_group_script_list())
      .line(0, DialogueLinePlan(1).text("other").state(0).partner(-1))
      .end();
  serve(script);
  prepare_script();
  const std::uint32_t speaker = add_object(3, "Speaker");
  std::vector<std::uint8_t> context;
  fake_neighbour(GameFn::object_run_scripts, [&](const RecordedCall& call) -> std::uint32_t {
    // The context is copied while the call runs, since it belongs to the caller and may be gone
    // once the line has been played.
    context = peek_bytes(call.arguments[0], kScriptContextBytes);
    // Sixty conversations with new keys add entries until the script table has to move, in the
    // middle of playing the line.
    for (std::int32_t key = 1; key <= 60; ++key)
      game_call<GameFn::dialogue_start>(30, key, 0, 0, 0, 0x00B70020u);
    game_call<GameFn::dialogue_set_line_state>(kTestFirstKey, -2, 0, 1, 2);
    return 0;
  });
  wr32(kPlayEntryWord, table_script().address());
  const std::uint32_t before = table_script().address();
  EXPECT_EQ(play(0, 3), kPlayedNextNode);
  // If the table had stayed in place, the checks after this one would pass without proving
  // anything.
  EXPECT_NE(table_script().address(), before);
  EXPECT_EQ(rd32(kPlayEntryWord), table_script().address());
  EXPECT_EQ(table_states(0), "22");
  ASSERT_EQ(context.size(), kScriptContextBytes);
  EXPECT_EQ(context[kContextAction], 0);
  EXPECT_EQ(rd32(kPlayEntryWord), table_script().address());
  // The context was copied as bytes, so its words are put together again with the low byte first.
  const auto word = [&](std::uint32_t at) {
    return static_cast<std::uint32_t>(context[at] | context[at + 1] << 8 | context[at + 2] << 16 |
                                      context[at + 3] << 24);
  };
  EXPECT_EQ(word(kContextObject), speaker);
  EXPECT_EQ(word(kContextOther), 0xFFFFFFFFu);
  EXPECT_EQ(word(kContextActing), 3u);
  EXPECT_EQ(word(kContextFirstArgument), 0xFFFFFFFFu);
}

struct VoiceCase {
  std::int32_t code;
  std::int32_t participant;
  std::string text;
  const char* window;
  bool debug_line;
};

TEST_F(DialogueLinePlayback, TheVoiceComesFromTheLineOrItsField) {
  // The field is read in groups of four digits: speaker, first value and a two-digit second value.
  // "0123" serves speaker 0 and "3456" speaker 3, which gives G254_3_4_56. Speaker 5 has no group
  // and so no voice, but that is not reported as an error.
  const std::string field = voiced_text("Hi", "01233456");
  // Code 253 takes the voice from the text's field, and a text without one causes a debug print.
  // Codes 251 and 252 give no voice but choose their own pair of talk sequences.
  const VoiceCase cases[] = {
      {5, 3, "Hi", "3|Hi|P5_0_3_0|-1,-1", false},
      {253, 3, field, "3|Hi|G254_3_4_56|-1,-1", false},
      {253, 0, field, "0|Hi|G254_0_1_23|-1,-1", false},
      {253, 5, field, "5|Hi|-|-1,-1", false},
      {253, 3, "Hi", "3|Hi|-|-1,-1", true},
      {251, 3, "Hi", "3|Hi|-|37,36", false},
      {252, 3, "Hi", "3|Hi|-|47,46", false},
  };
  for (const VoiceCase& c : cases) {
    TearDown();
    SetUp();
    // The speaker has a sprite in all cases, so the -1,-1 of the ordinary codes comes from the
    // code and not from a missing sprite.
    wr32(add_object(c.participant, "Speaker") + kObjectSprite, kPlaySprite);
    serve_line(DialogueLinePlan(0).text(c.text).state(2).partner(-1).voice(0, c.code, 0));
    play(0, c.participant);
    EXPECT_EQ(windows, std::vector<std::string>{c.window}) << c.code << " " << c.participant;
    EXPECT_EQ(g_service_fakes.prints.size(), c.debug_line ? 1u : 0u);
    if (c.debug_line) {
      EXPECT_EQ(g_service_fakes.prints[0][0], kNoVoiceFieldText);
    }
    if (c.code == 251 || c.code == 252) {
      // For these two codes the speaker's sprite is remembered, and the last sequence set on
      // playing is 41 for code 251 and 42 for code 252.
      EXPECT_EQ(kDialogueSpeakerSprite.get(), kPlaySprite);
      EXPECT_EQ(calls_of(GameFn::sprite_set_sequence).back().arguments[1],
                static_cast<std::uint32_t>(c.code == 251 ? 41 : 42));
    }
  }
}

}  // namespace
