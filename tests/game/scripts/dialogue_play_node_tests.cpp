// One node of a conversation: which lines a participant may say, the choice
// among them, the speaker's turn to its partner, and the chosen line played
// with its voice, its reply, its record and its effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/dialogue_play_test.h"

namespace {

// The participant value that opens a line to everyone: the loader turns it into a full mask.
constexpr std::uint32_t kEveryone = 16;

// One line examined beside a line that every participant may always say.
struct SelectionCase {
  const char* what;
  std::vector<std::int32_t> participants;  // the line's list (16: everyone)
  std::string text;
  std::int32_t participant;
  bool participant_present;
  std::int32_t location;
  std::uint8_t state;
  std::int32_t in_out;
  // With -1 the line asks for no partner. The codes 2, '"' (34) and '2' (50) all concern
  // participant 2 but treat its absence differently: 2 drops the line, '"' still asks for the
  // partner's flag, and '2' keeps the line without a partner.
  std::int32_t partner_code;
  bool partner_present;
  std::uint32_t partner_flags;
  bool offered;
};

// A test serves a script, prepares it, adds objects and plays a node; the lines offered then stand
// in listed and the window shown in windows. A sole candidate is played at once without a list, so
// an empty listed does not mean that nothing was said.
class DialogueSelection : public DialoguePlayTest {
 protected:
  // Speaker 3 whose animated sprite stands at (200, 56), and partner 2 at
  // (x, y) in the location's scene with the flag that lets it answer.
  void place_speaker_and_partner(std::int32_t x, std::int32_t y) {
    wr32(add_object(3, "Speaker") + kObjectSprite, kPlaySprite);
    const std::uint32_t partner = add_object(2, "Partner");
    wr32(partner + kObjectFlags, 0x20);
    wr8(partner + kObjectScene, kPlayScene);
    wr32(partner + kObjectX, static_cast<std::uint32_t>(x));
    wr32(partner + kObjectY, static_cast<std::uint32_t>(y));
    // The speaker's position goes into its sprite's place record and not into its object, unlike
    // the partner's.
    wr32(kPlaySpritePlace + kObjectX, 200);
    wr32(kPlaySpritePlace + kObjectY, 56);
    sprite_flags = 1;
  }
};

TEST_F(DialogueSelection, LinesOfferedByCase) {
  constexpr std::uint32_t kPresent = 0x20;
  // State 2 is available, 1 waits until in/out is set, and 3 is refused even then. An absent
  // participant may still say an empty text or one that begins with a blank, and in locations 0
  // and 95 any of the texts tried.
  const SelectionCase cases[] = {
      {"open line, empty text, absent", {16}, "", 3, false, 5, 2, 0, -1, false, 0, true},
      {"open line, blank first, absent", {16}, " hi", 3, false, 5, 2, 0, -1, false, 0, true},
      {"every participant but absent", {16}, "hi", 3, false, 5, 2, 0, -1, false, 0, false},
      {"absent in location 95", {16}, "hi", 3, false, 95, 2, 0, -1, false, 0, true},
      {"absent in location 0", {16}, "hi", 3, false, 0, 2, 0, -1, false, 0, true},
      {"own bit, present", {3}, "hi", 3, true, 5, 2, 0, -1, false, 0, true},
      {"another's bit", {4}, "hi", 3, true, 5, 2, 0, -1, false, 0, false},
      {"participant 16 is not present", {16}, "hi", 16, false, 5, 2, 0, -1, false, 0, false},
      {"participant 17 always is", {16}, "hi", 17, false, 5, 2, 0, -1, false, 0, true},
      {"waiting, in/out set", {3}, "hi", 3, true, 5, 1, 1, -1, false, 0, true},
      {"waiting, in/out clear", {3}, "hi", 3, true, 5, 1, 0, -1, false, 0, false},
      {"not available", {3}, "hi", 3, true, 5, 3, 1, -1, false, 0, false},
      {"'2' absent: kept without partner", {3}, "hi", 3, true, 5, 2, 0, '2', false, 0, true},
      {"'2' present without its flag", {3}, "hi", 3, true, 5, 2, 0, '2', true, 0, false},
      {"2 absent: skipped", {3}, "hi", 3, true, 5, 2, 0, 2, false, kPresent, false},
      {"2 present with its flag", {3}, "hi", 3, true, 5, 2, 0, 2, true, kPresent, true},
      {"'\"' absent: flag still asked", {3}, "hi", 3, true, 5, 2, 0, '"', false, 0, false},
      {"'\"' absent with its flag", {3}, "hi", 3, true, 5, 2, 0, '"', false, kPresent, true},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh fixture, as playing changes states and the objects of one case would
    // otherwise remain for the next.
    TearDown();
    SetUp();
    DialogueScriptBuilder script;
    // Participant 16 and the leading blank keep this line open even to an absent speaker, so one
    // candidate is left when the examined line is refused.
    script.line(0, DialogueLinePlan(0).text(" always").state(2).partner(-1))
        .participants({16})
        .line(0, DialogueLinePlan(1).text(c.text).state(c.state).partner(c.partner_code))
        .participants(c.participants)
        .end();
    serve(script);
    prepare_script();
    // Numbers up to 16 get an object, placed or absent. Number 17 gets none, and its case still
    // expects the line to be offered.
    if (c.participant < static_cast<std::int32_t>(kEveryone) + 1)
      add_object(c.participant, "Speaker", c.participant_present);
    // The partner gets its object and flags even when absent, because the '"' cases ask for the
    // flag of an absent partner.
    wr32(add_object(2, "Partner", c.partner_present) + kObjectFlags, c.partner_flags);
    wr32(kTalkLocation + kLocationNumber, static_cast<std::uint32_t>(c.location));
    choice = 1;  // the line examined when it is listed
    EXPECT_EQ(play(0, c.participant, c.in_out), 0);
    // The examined line comes later in the script and so heads the node's list, ahead of the open
    // one.
    const std::vector<std::string> both{c.text, " always"};
    EXPECT_EQ(listed, c.offered ? both : std::vector<std::string>{});
  }
}

TEST_F(DialogueSelection, WithoutCandidatesNothingIsShownAndWaitingLinesStayAvailable) {
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("hi").state(1).partner(2)).participants({3}).end();
  serve(script);
  prepare_script();
  add_object(3, "Speaker");
  wr32(add_object(2, "Partner") + kObjectFlags, 0);  // placed, but without its flag
  // With in/out at 1 the waiting state turns from 1 to 2 before the partner without its flag rules
  // the line out. The new state stays, although no window opens and -1 comes back.
  EXPECT_EQ(play(0, 3, 1), -1);
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(table_states(0), "2");
  EXPECT_EQ(rd32(kPlayInOut), 1u);
}

TEST_F(DialogueSelection, OffersAtMostAHundredLines) {
  DialogueScriptBuilder script;
  for (std::int16_t i = 0; i < 105; ++i)
    script.line(0, DialogueLinePlan(i).text("line " + std::to_string(i)).state(2).partner(-1)).participants({16});
  script.end();
  serve(script);
  prepare_script();
  choice = 500;  // outside the list: the first line
  EXPECT_EQ(play(0, -1), 0);
  EXPECT_EQ(listed.size(), 100u);
  EXPECT_EQ(listed[0], "line 104");
  ASSERT_EQ(windows.size(), 1u);
  // The window text gives the speaker, the line, a voice name and the first and last talk
  // sequence. Speaker -1 appears in the voice name as 255, its value as an unsigned byte, and has
  // no talk sequences.
  EXPECT_EQ(windows[0], "-1|line 104|P0_0_255_0|-1,-1");
}

TEST_F(DialogueSelection, TheVoiceFieldIsCutOnlyFromTextsOfExactly254Characters) {
  const std::string voiced = voiced_text("Spoken", "0123");
  // Without its first character the text has 253, one fewer than the length that marks a voice
  // field, so it is listed whole while the other is cut to "Spoken".
  const std::string longer = voiced.substr(1);
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text(voiced).state(2).partner(-1)).participants({16})
      .line(0, DialogueLinePlan(1).text(longer).state(2).partner(-1)).participants({16})
      .end();
  serve(script);
  prepare_script();
  EXPECT_EQ(play(0, -1), 0);
  EXPECT_EQ(listed, (std::vector<std::string>{longer, "Spoken"}));
}

struct TurnCase {
  std::int32_t partner_x, partner_y;
  std::int32_t turn;  // 0: none
  std::int32_t closing, talk_start, talk_end;
};

TEST_F(DialogueSelection, TheSpeakerTurnsToItsPartnerByTheirPositions) {
  // The speaker stands at (200, 56). A partner at y 60 is lower on the screen and causes no turn.
  // At y 50 the x decides: 100 gives sequence 42 and 300 gives 41, and the closing and talk
  // sequences change along with it.
  const TurnCase cases[] = {
      {100, 60, 0, 77, 30, 32},  // the partner well below the speaker's feet
      {100, 50, 42, 27, 47, 46},  // at or left of the speaker
      {300, 50, 41, 33, 37, 36},  // right of it
  };
  for (const TurnCase& c : cases) {
    TearDown();
    SetUp();
    DialogueScriptBuilder script;
    script.line(0, DialogueLinePlan(0).text("hi").state(2).partner(2)).participants({3}).end();
    serve(script);
    prepare_script();
    place_speaker_and_partner(c.partner_x, c.partner_y);
    // Sequences may already be recorded before the node is played, so the earlier calls are
    // counted here and cut off below.
    const std::size_t turns_before = calls_of(GameFn::sprite_set_sequence).size();
    play(0, 3);
    EXPECT_EQ(kDialogueSpeakerSprite.get(), kPlaySprite);
    EXPECT_EQ(kDialogueClosingSequence.get(), c.closing);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], "3|hi|P0_0_3_0|" + std::to_string(c.talk_start) + "," + std::to_string(c.talk_end));
    std::vector<NeighbourCall> turns = calls_of(GameFn::sprite_set_sequence);
    turns.erase(turns.begin(), turns.begin() + static_cast<std::ptrdiff_t>(turns_before));
    if (c.turn == 0) {
      EXPECT_TRUE(turns.empty());
    } else {
      ASSERT_EQ(turns.size(), 1u);
      EXPECT_EQ(turns[0].arguments[1], static_cast<std::uint32_t>(c.turn));
    }
  }
}

TEST_F(DialogueSelection, ALineBeyondTheNodesStatesIsNeverOfferedButItsPartnerTurnsTheSpeaker) {
  DialogueScriptBuilder script;
  // Walked last: the line whose number lies beyond the shortened states.
  script.line(0, DialogueLinePlan(1).text("beyond").state(1).partner(2)).participants({3})
      .line(0, DialogueLinePlan(0).text("hi").state(2).partner(-1)).participants({3})
      .end();
  serve(script);
  prepare_script();
  const DialogueNode node(dialogue_entry_nodes(table_script()));
  node.state_count().set(1);
  place_speaker_and_partner(300, 50);
  EXPECT_EQ(play(0, 3, 1), 0);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(windows, std::vector<std::string>{"3|hi|P0_0_3_0|37,36"});
  // The count is put back so that both bytes can be read. The second is still 1, although in/out
  // was set and would have turned a waiting line within the count to 2.
  node.state_count().set(2);
  EXPECT_EQ(table_states(0), "21");  // the waiting byte beyond the count untouched
}

TEST_F(DialogueSelection, ASpeakerWithoutAPositionRecordDoesNotTurn) {
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("hi").state(2).partner(2)).participants({3}).end();
  serve(script);
  prepare_script();
  place_speaker_and_partner(300, 50);
  // Takes away the position record alone. The sprite itself remains and is still noted as the
  // speaker's, while the turn and the closing sequence are left out.
  fake_neighbour(GameFn::sprite_get_linked_record, 0);
  const std::size_t sequences_before = calls_of(GameFn::sprite_set_sequence).size();
  const std::int32_t closing_before = kDialogueClosingSequence.get();
  play(0, 3);
  EXPECT_EQ(kDialogueSpeakerSprite.get(), kPlaySprite);
  EXPECT_EQ(kDialogueClosingSequence.get(), closing_before);
  EXPECT_EQ(calls_of(GameFn::sprite_set_sequence).size(), sequences_before);
}

TEST_F(DialogueSelection, AScriptOfNoCharacterSetsTheDefaultTalk) {
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("hi").state(2).partner(-1)).participants({16}).end();
  // The format uses only the first key, so keys 20 and -2 lead to D20.DLG, the name the script is
  // stored under.
  poke_text(kDialogueScriptNameFormat, "D%d.DLG");  // keys 20,-2: no character
  g_resource_blobs.blobs["D20.DLG"] = script.bytes();
  game_call<GameFn::dialogue_start>(20, -2, 0, 0, 0, 0x00B70020u);
  const DialogueScriptEntry entry(kDialogueScriptTable.block.get());
  game_call<GameFn::dialogue_load_script>(entry.address(), 0);
  add_object(3, "Speaker");
  // The function takes the entry and the in/out value by address, so both must stand in guest
  // words before the call.
  wr32(kPlayEntryWord, entry.address());
  wr32(kPlayInOut, 1);
  game_call<GameFn::dialogue_play_node>(kPlayEntryWord, 0, 3, kPlayInOut);
  EXPECT_EQ(kDialogueClosingSequence.get(), 0);
  EXPECT_EQ(windows, std::vector<std::string>{"3|hi|P0_0_3_0|2,1"});
}

TEST_F(DialogueSelection, ANodeBeyondTheScriptEndsTheGame) {
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("hi").state(2)).end();
  serve(script);
  prepare_script();
  arm_assertion({0x4FD97C, 0x4FD968, 0x4FD997, 0x4FD980, 119, 0x4FD9BB});
  // The script has node 0 only, so index 1 is the first one outside it; the call ends the game and
  // returns no result.
  expect_game_end([this] { play(1, -1); });
  expect_assertion({0x4FD97C, 0x4FD968, 0x4FD997, 0x4FD980, 119, 0x4FD9BB});
}

}  // namespace
