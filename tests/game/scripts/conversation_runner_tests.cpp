/*
 * Runs conversation commands against faked neighbours and compares the calls they cause, in order,
 * as lines of text. The form of the command picks the path: plain text or '|' opens a window, '~'
 * a text list, '^' a text box, '@' a scripted conversation, and '!' asks for the partner's remark.
 * A test sets the characters and the fakes' answers before it calls run(), then reads trace().
 * Answers stay set between runs, so the table-driven tests assign them again and clear the trace
 * for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_runner.h"
#include "game/records/dialogue_state.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/scripts/conversation_test.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::int32_t kTalker = 3;

TEST_F(ConversationTest, WindowLinesWithAndWithoutTalk) {
  make_character(kTalker, 100);
  // The 7 8 9 of the voice line are the last three arguments that run() gives to dialogue_run. The
  // closing 30 32 are the talk sequences; a plain command without '|' gets -1 -1 instead, and asks
  // for voice 't' rather than 'l'.
  const Lines talking = {"pan 0x3eb0",  // 100 * 76 + 0x2100
                         "voice l 3 7 8 9",
                         "open 320 240 'Hello' 3 voice 30 32",
                         "dialog 1",
                         "add 'Hello'",
                         "close 0"};
  struct Case {
    const char* command;
    Lines lines;
    std::size_t debug_lines;
  };
  // A digit before the '|' or '~' changes none of the calls but costs one debug line.
  const std::vector<Case> cases = {
      {"|Hello", talking, 0},
      {"1|Hello", talking, 1},
      {"Hello",
       {"pan 0x3eb0", "voice t 3 7 8 9", "open 320 240 'Hello' 3 voice -1 -1", "dialog 1",
        "add 'Hello'", "close 0"},
       0},
      {"1~5", {"list 21 5"}, 1},
      {"^3", {"box 21 4 3"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    clear_trace();
    g_service_fakes = {};
    run(c.command, kTalker);
    EXPECT_EQ(trace(), c.lines);
    EXPECT_EQ(g_service_fakes.prints.size(), c.debug_lines);
  }
}

TEST_F(ConversationTest, AnUnresolvedSpeakerIsCentredAndNotRecorded) {
  run("|Hi", 12);
  // The pan equals that of an object at x 320: 320 * 76 + 0x2100 = 0x8000. Without a resolved
  // object there is no "add" line.
  EXPECT_EQ(trace(), (Lines{"pan 0x8000", "voice l 12 7 8 9", "open 320 240 'Hi' 12 voice 30 32",
                            "dialog 1", "close 0"}));
}

TEST_F(ConversationTest, NothingRunsWithoutCommandOrWhileTheLocationIsBusy) {
  make_character(kTalker);
  // Called directly because run() always pokes a text, and this case needs a null one.
  game_call<GameFn::dialogue_run>(21, 0u, kTalker, 0u, -1, -1, -1);
  // Set only after the first call, so that the null command alone has to stop that one.
  wr8(current_location() + kLocationRebuildPending, 1);
  run("|Hello", kTalker);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(ConversationTest, TextBoxCommandsAreKeptByTheLocationEachTime) {
  run("^3", kTalker);
  run("1^3", kTalker);
  EXPECT_EQ(trace(), (Lines{"box 21 4 3", "box 21 4 3"}));
  std::vector<std::string> kept;
  for (const std::uint32_t text : list_data(rd32(current_location() + kLocationConversationTexts)))
    kept.push_back(peek_text(text));
  // The text is kept from its '^' on, so "1^3" is stored as "^3", and a repeated command is stored
  // again.
  EXPECT_EQ(kept, (Lines{"^3", "^3"}));
}

TEST_F(ConversationTest, ReferencesStartScriptedConversations) {
  make_character(kTalker);
  struct Case {
    const char* command;
    std::uint32_t draw;
    const char* start;
  };
  // With two fields the conversation key is 99, the location key run() passes by default; a third
  // field in front replaces it. "?3" draws a node from 0 to 3: 13 >> 2 = 3 gives 3, and 17 >> 2 =
  // 4 gives 0. "?-1" would make the modulus 0, and the expected node is 0.
  const std::vector<Case> cases = {
      {"@12,34,2", 0, "start 12 34 2 3 1"},
      {"@34,2", 0, "start 99 34 2 3 1"},
      {"@34,2 and more", 0, "start 99 34 2 3 1"},
      {"@12,34,2 and more", 0, "start 12 34 2 3 1"},
      // (rand() >> 2) mod 4.
      {"@34,?3", 13, "start 99 34 3 3 1"},
      {"@34,?3", 17, "start 99 34 0 3 1"},
      {"@34,?0", 17, "start 99 34 0 3 1"},
      {"@34,?-1", 17, "start 99 34 0 3 1"},
      // Fields are cut at 15 characters; a first field without ',' has no
      // node.
      {"@000000000000034567,2", 0, "start 99 34 2 3 1"},
      {"@1,2,000000000000056789", 0, "start 1 2 56 3 1"},
      {"@34", 0, "start 99 34 -1 3 1"},
      {"@", 0, "start 99 0 -1 3 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    clear_trace();
    // With a single value the fake gives the same draw however many calls came before.
    draws_ = {c.draw};
    run(c.command, kTalker);
    EXPECT_EQ(trace(), (Lines{c.start}));
  }
}

TEST_F(ConversationTest, TheStarterIsSetForTheOutermostConversationOnly) {
  const std::uint32_t talker = make_character(kTalker);
  run("@1,2", kTalker);
  // The fake notes the starter during dialogue_start, the only moment it shows the talker: the
  // global is back at 0 once the run ends.
  EXPECT_EQ(starters_, (std::vector<std::uint32_t>{talker}));
  EXPECT_EQ(kOutermostObject.get(), 0u);
  kOutermostObject.set(0x1234);
  run("@1,2", kTalker);
  EXPECT_EQ(starters_.back(), 0x1234u);
  EXPECT_EQ(kOutermostObject.get(), 0x1234u);
}

TEST_F(ConversationTest, RemarksOfThePartner) {
  make_character(kTalker);
  // At x 400 the pan is 400 * 76 + 0x2100 = 0x97c0.
  const std::uint32_t partner = make_character(20, 400);
  // Resolves from its id but is left out of the placed list, which is what the "not placed" cases
  // need.
  const std::uint32_t stranger = make_character(9);
  place({partner});
  // Used when the partner has no remark: this reference starts first, and the second default
  // follows if that conversation said nothing.
  poke_text(kRemarkDefaultReference, "@50,1");
  poke_text(kRemarkSecondDefault, "~9");
  const std::uint32_t response = fixture_block(8);
  poke_text(response, "~8");
  response_ = response;
  struct Case {
    const char* what;
    const char* command;
    std::uint32_t partner;
    const char* remark;
    std::uint8_t said;
    Lines lines;
    std::size_t responses;
  };
  // Character 20 is parsed and voiced as 15 while the window still gets 20. The remark is not
  // added to the dialogue text, so there is no "add" line.
  const Lines said_by_partner = {"parse 15 2",     "voice h 15 21 2 7",
                                 "pan 0x97c0",     "open 320 240 'Well' 20 voice -1 -1",
                                 "dialog 1",       "close 0"};
  // A bare "!" asks for variant 2. For the stranger the scripted remark says nothing, so a
  // response is looked up and its "~8" opens list 8.
  const std::vector<Case> cases = {
      {"no partner", "!", 0, "Well", 1, {}, 0},
      {"a remark, id 20 as 15", "!", partner, "Well", 1, said_by_partner, 0},
      {"variant 1", "!1", partner, "", 1, {"parse 15 1", "start 21 50 1 15 1"}, 0},
      {"variant 3 never looks", "!3", partner, "Well", 1, {"start 21 50 1 15 1"}, 0},
      {"variant 3, not placed", "!3", stranger, "Well", 1, {}, 0},
      {"scripted remark", "!", partner, "@77,3 then", 1, {"parse 15 2", "start 21 77 3 15 1"}, 0},
      {"said nothing", "!", partner, "", 0, {"parse 15 2", "start 21 50 1 15 1", "list 21 9"}, 0},
      {"said nothing, no second", "!0", partner, "", 0, {"parse 15 0", "start 21 50 1 15 1"}, 0},
      {"not placed: response", "!", stranger, "@5,6", 0,
       {"parse 9 2", "start 21 5 6 9 1", "list 21 8"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_trace();
    // clear_trace() does not empty this record.
    log_switch_at_response_.clear();
    remark_ = c.remark;
    said_ = c.said;
    run(c.command, kTalker, c.partner);
    EXPECT_EQ(trace(), c.lines);
    // The log must be off (0) during each response lookup and on again after the run.
    EXPECT_EQ(log_switch_at_response_, std::vector<std::int32_t>(c.responses, 0));
    EXPECT_EQ(kDialogueLogSwitch.get(), 1);
  }
}

TEST_F(ConversationTest, ARemarkIsCutToItsBuffer) {
  const std::uint32_t partner = make_character(4);
  remark_ = std::string(600, 'r');
  run("!", kTalker, partner);
  const std::vector<NeighbourCall> windows = calls_of(GameFn::open_conversation_window);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(peek_text(windows[0].arguments[3]), std::string(kRemarkTextBytes - 1, 'r'));
}

TEST_F(ConversationTest, SayTextNeedsATalkingCharacterAndAText) {
  // Without flag 0x20 the character does not talk, so of the three calls below only the last
  // leaves a trace.
  const std::uint32_t silent = make_character(5, 320, false);
  const std::uint32_t talker = make_character(6, 0);
  const std::uint32_t text = fixture_block(8);
  poke_text(text, "Hm");
  game_call<GameFn::dialogue_say_text>(silent, text, 0u);
  game_call<GameFn::dialogue_say_text>(talker, 0u, 0u);
  game_call<GameFn::dialogue_say_text>(talker, text, 0u);
  EXPECT_EQ(trace(), (Lines{"pan 0x2100", "open 320 240 'Hm' 6 no-voice -1 -1", "dialog 1",
                            "close 0"}));
}

TEST_F(ConversationTest, AWindowRecordThatCannotBeHadEndsTheGame) {
  make_character(kTalker);
  // An allocation answer of 0 must end the run before a window is opened.
  fake_neighbour(GameFn::mem_alloc_2, 0u);
  EXPECT_THROW(run("|Hello", kTalker), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_TRUE(calls_of(GameFn::open_conversation_window).empty());
}

}  // namespace
