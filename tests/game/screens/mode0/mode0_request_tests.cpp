// The per-pass handler of the mode-0 screen and the sub-screen requests it
// serves, for the screen and for the world screen (no mode-0 root).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/mode0/mode0_test.h"

namespace {

// Drives the sub-screen request server directly through serve(), and the pass handler around it
// through pass(), against guest memory and recorded neighbour calls. A request is a code, two
// words and an object held in guest globals; the tests write them, run one call and read back what
// is left beside the result. Result -1 lets the screen go on and another value ends the pass
// early. The second fixture adds a faked travel step and the pass counter, so that the rhythm of
// 25 passes can be followed.
constexpr std::uint32_t kShip = 0x00E09000;
constexpr std::uint32_t kModeWord = 0x00E0A000;
constexpr std::uint32_t kPlaceChange = 0x610350;
// A marker for an untouched destination. -1 would not do, because requests 10 and 17 with word A
// -1 store -1 there themselves.
constexpr std::int32_t kNoDestination = 0x4242;
constexpr std::int32_t kRequestObject = 0x7002;  // scene object 2

// The three conversation formats as the game's data holds them.
constexpr std::uint32_t kFormats[] = {0x4F6BB6, 0x4F6BC0, 0x4F6BCA};

class Mode0Requests : public Mode0Test {
 protected:
  // Code 255 with word A -1 is the state in which nothing is pending. The faked conversation notes
  // its text and the view's state while the call is running; looking after serve() would not show
  // whether the view changed before the conversation.
  void SetUp() override {
    Mode0Test::SetUp();
    build_controls();
    kMode0Root.set(kRoot);
    poke_text(kFormats[0], "C%d.%d.%d");
    poke_text(kFormats[1], "O%d.%d.%d");
    poke_text(kFormats[2], "L%d.%d.%d");
    set_request(255, -1);
    kPlayerShipSystemsPointer.set(kShip);
    dialogue_.fake(GameFn::dialogue_run, 7, [this](const RecordedCall& call) {
      texts_.push_back(peek_text(call.arguments[3]));
      view_open_in_conversation_.push_back(shown(mode0_view_sprite(0).get()));
      return 0u;
    });
  }

  // Code 255 is held as -1 in the signed field, so the checks cast back before comparing. The
  // default word B is the last number in a text such as C95.3.4.
  static void set_request(std::uint8_t code, std::int16_t word_a, std::int16_t word_b = 4,
                          std::int32_t object = -1) {
    kScriptRequestCode.set(static_cast<std::int8_t>(code));
    kScriptRequestFirstWord.set(word_a);
    kScriptRequestSecondWord.set(word_b);
    kScriptRequestObject.set(object);
  }
  static std::int32_t serve() {
    return static_cast<std::int32_t>(game_call<GameFn::mode0_subscreen_run>());
  }
  static std::int32_t pass(std::uint32_t mode = kLoopUntilResult) {
    wr32(kModeWord, mode);
    return static_cast<std::int32_t>(
        game_call<GameFn::mode0_pass_handler>(kMode0Root.get(), 0u, kModeWord));
  }

  GameCallRecorder dialogue_;
  std::vector<std::string> texts_;
  std::vector<bool> view_open_in_conversation_;
};

// A served request is cleared by code 255 and word A -1, while word B and the object stay. Request
// 7 is left in place instead and gives 2 or 0x102, the two results on which the screen run opens
// the conversation screen.
TEST_F(Mode0Requests, EachRequestGivesItsResultAndIsClearedOrKept) {
  struct Case {
    std::uint8_t code;
    std::int16_t word_a;
    std::int32_t result;
    // What is left of the request: its code and word A.
    std::uint8_t code_after;
    std::int16_t word_a_after;
    std::int32_t destination;
    std::int32_t chosen;
    const char* text;  // of the conversation, "" for none
  };
  // With word A -1, requests 4, 6 and 9 are not served and stay as they are, but 10 and 17 are
  // served and store -1 as the destination. 10 and 16 store word A and end the screen with 7; 11
  // and 17 store it and let the pass go on. Code 12 is not served and changes nothing.
  const Case cases[] = {
      {4, 3, -1, 255, -1, kNoDestination, 0x77, "C95.3.4"},
      {5, 3, -1, 255, -1, kNoDestination, 0x77, "O95.3.4"},
      {6, 3, -1, 255, -1, kNoDestination, 0x77, "L95.3.4"},
      {7, 99, 2, 7, -1, kNoDestination, kRequestObject, ""},
      {7, 3, 0x102, 7, 3, kNoDestination, 0x77, ""},
      {9, 5, 1, 255, -1, kNoDestination, 0x77, ""},
      {10, 12, 7, 255, -1, 12, 0x77, ""},
      {16, 12, 7, 255, -1, 12, 0x77, ""},
      {10, -1, 7, 255, -1, -1, 0x77, ""},
      {11, 12, -1, 255, -1, 12, 0x77, ""},
      {17, -1, -1, 255, -1, -1, 0x77, ""},
      {12, 3, -1, 12, 3, kNoDestination, 0x77, ""},
      {255, -1, -1, 255, -1, kNoDestination, 0x77, ""},
      {9, -1, -1, 9, -1, kNoDestination, 0x77, ""},
      {4, -1, -1, 4, -1, kNoDestination, 0x77, ""},
      {6, -1, -1, 6, -1, kNoDestination, 0x77, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.word_a));
    clear_neighbour_calls();
    texts_.clear();
    kSpaceSceneToStart.set(kNoDestination);
    kMode0ChosenObject.set(0x77);
    set_request(c.code, c.word_a, 4, kRequestObject);
    EXPECT_EQ(serve(), c.result);
    EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), c.code_after);
    EXPECT_EQ(kScriptRequestFirstWord.get(), c.word_a_after);
    EXPECT_EQ(kScriptRequestSecondWord.get(), 4);
    EXPECT_EQ(kScriptRequestObject.get(), kRequestObject);
    EXPECT_EQ(kSpaceSceneToStart.get(), c.destination);
    EXPECT_EQ(kMode0ChosenObject.get(), c.chosen);
    EXPECT_EQ(texts_, std::string(c.text).empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.text});
    // The ship's gauges are drawn exactly when the caller goes on.
    const std::vector<RecordedCall> gauges = calls_of(GameFn::ship_systems_step);
    EXPECT_EQ(gauges.size(), c.result == -1 ? 1u : 0u);
    if (!gauges.empty()) {
      EXPECT_EQ(gauges[0].arguments[0], kShip);
    }
  }
}

TEST_F(Mode0Requests, TheViewIsClosedFor4AndOpenedFor5BeforeTheConversation) {
  struct Case {
    std::uint8_t code;
    bool open_before;
    bool open_in_conversation;
  };
  for (const Case c : {Case{4, true, false}, Case{4, false, false}, Case{5, false, true},
                       Case{5, true, true}}) {
    SCOPED_TRACE(std::to_string(c.code) + (c.open_before ? " open" : " closed"));
    // The toggle flips the state, so it is called just when the view is not yet as the case wants
    // it. The records are emptied afterwards, so that this preparation cannot count in the sound
    // and fade checks.
    if (shown(mode0_view_sprite(0).get()) != c.open_before) {
      UiHandler(kTestData + 0x7000).kind().set(10);
      game_call<GameFn::mode0_view_toggle>(kMode0ViewButton.get(), kTestData + 0x7000, 0u);
    }
    view_open_in_conversation_.clear();
    clear_neighbour_calls();
    set_request(c.code, 1);
    serve();
    EXPECT_EQ(view_open_in_conversation_, std::vector<bool>{c.open_in_conversation});
    // The view changes at once: no click, no fade.
    EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
    EXPECT_TRUE(calls_of(GameFn::fade_sound_and_palette).empty());
  }
}

// Object -1 gives partner 0 without a lookup, 0x7002 gives the record of object 2, and 0x9999 is
// looked up in vain and also gives 0.
TEST_F(Mode0Requests, TheConversationPartnerAndTheLocationNumber) {
  struct Case {
    std::int32_t object;
    std::uint32_t partner;
  };
  for (const Case c : {Case{-1, 0}, Case{kRequestObject, object_record(2)}, Case{0x9999, 0}}) {
    SCOPED_TRACE(c.object);
    // Overwritten first, so that the 95 read back at the end must have been stored while the
    // request was served.
    wr32(kLocation + kLocationNumber, 0xFFFFFFFF);
    dialogue_.clear();
    clear_neighbour_calls();
    set_request(6, 2, 4, c.object);
    serve();
    ASSERT_EQ(dialogue_.calls().size(), 1u);
    EXPECT_EQ(dialogue_.calls()[0].arguments,
              (std::vector<std::uint32_t>{95, c.partner, 0, dialogue_.calls()[0].arguments[3],
                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(rd32(kLocation + kLocationNumber), 95u);
    // The object -1 is not looked up.
    EXPECT_EQ(calls_of(GameFn::object_resolve).size(), c.object == -1 ? 0u : 1u);
  }
}

// The numbers alone, 95/-12345/-32000, take 16 characters, so the text ends after three more, "
// an", and the closing zero is the twentieth byte. The stack pointer must come back unchanged.
TEST_F(Mode0Requests, ALongConversationTextIsCutToItsTwentyBytes) {
  poke_text(kFormats[2], "%d/%d/%d and the rest of a long text");
  const std::uint32_t guard = g_cpu.esp - 0x100;
  set_request(6, -12345, -32000);
  serve();
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], std::string("95/-12345/-32000 and the rest").substr(0, 19));
  EXPECT_EQ(g_cpu.esp - 0x100, guard);
}

// The answer is 0 and not -1, so the gauges are not drawn either, and the request is still there
// for a later call.
TEST_F(Mode0Requests, Requests4And5FromTheWorldScreenAnswer0AndStayPending) {
  kMode0Root.set(0);
  for (const std::uint8_t code : {4, 5}) {
    SCOPED_TRACE(code);
    clear_neighbour_calls();
    set_request(code, 3);
    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), code);
    EXPECT_EQ(kScriptRequestFirstWord.get(), 3);
    EXPECT_TRUE(texts_.empty());
    EXPECT_TRUE(calls_of(GameFn::ship_systems_step).empty());
  }
}

// The pass handler with the travel step faked.
class Mode0Passes : public Mode0Requests {
 protected:
  // The fake counts its calls from 1. At the chosen one it writes -1 through its first argument,
  // the address of the pass counter, which marks the end of a journey. With journey_ends_at_pass_
  // at 0 this never happens.
  void SetUp() override {
    Mode0Requests::SetUp();
    fake_neighbour(GameFn::mode0_travel_step, [this](const RecordedCall& call) {
      if (journey_ends_at_pass_ == ++steps_) wr32(call.arguments[0], 0xFFFFFFFF);
      return 0u;
    });
    kMode0PassCounter.set(0);
  }
  // The passes (counted from 1) at which the events ran, each once.
  std::vector<int> event_passes(int passes, std::uint32_t mode = kLoopUntilResult) {
    std::vector<int> at;
    for (int i = 1; i <= passes; ++i) {
      const std::size_t before = calls_of(GameFn::events_run_due).size();
      EXPECT_EQ(pass(mode), -1) << i;
      const std::size_t after = calls_of(GameFn::events_run_due).size();
      // The difference is used as a repeat count: a pass that runs the events twice is listed
      // twice, as in {10, 10, 35}, and one that runs none is left out.
      at.insert(at.end(), after - before, i);
    }
    return at;
  }
  int steps_ = 0;
  int journey_ends_at_pass_ = 0;
};

TEST_F(Mode0Passes, MovesAndEventsRunEvery25thPassAndTheWorldOnEveryPass) {
  EXPECT_EQ(event_passes(75), (std::vector<int>{25, 50, 75}));
  EXPECT_EQ(calls_of(GameFn::object_moves_update).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::mode0_travel_step).size(), 75u);
  EXPECT_EQ(calls_of(GameFn::world_travel_tick).size(), 75u);
  EXPECT_EQ(calls_of(GameFn::mode0_travel_step)[0].arguments[0], kMode0PassCounter.address());
  // No request: the gauges on every pass.
  EXPECT_EQ(calls_of(GameFn::ship_systems_step).size(), 75u);
}

// The -1 in the counter makes pass 10 an events pass with a second run, and the count starts over,
// so the next turn comes at 35 and not at 25. The object moves are updated just twice against
// three events runs.
TEST_F(Mode0Passes, ThePassInWhichAJourneyEndsRunsTheEventsTwice) {
  journey_ends_at_pass_ = 10;
  EXPECT_EQ(event_passes(40), (std::vector<int>{10, 10, 35}));
  EXPECT_EQ(calls_of(GameFn::object_moves_update).size(), 2u);
}

// On the 25th pass the object moves are still updated, then 0x104 is returned in place of running
// the events. The busy flag must be 0 again on this way out too.
TEST_F(Mode0Passes, APendingPlaceChangeEndsTheScreenAtThe25thPassWithoutEvents) {
  wr32(kPlaceChange, 1);
  for (int i = 1; i < 25; ++i) EXPECT_EQ(pass(), -1);
  EXPECT_EQ(pass(), 0x104);
  EXPECT_TRUE(calls_of(GameFn::events_run_due).empty());
  EXPECT_EQ(calls_of(GameFn::object_moves_update).size(), 1u);
  EXPECT_EQ(kMode0PassBusy.get(), 0);
}

// Here the events do run once before the screen ends. The arrival variant sits above the low byte
// of the result: 254 + 256 * 3 = 1022.
TEST_F(Mode0Passes, NextMode254EndsTheScreenWithItsArgument) {
  wr32(kLocation + kLocationScene, 254);
  wr32(kLocation + kLocationArrivalVariant, 3);
  for (int i = 1; i < 25; ++i) EXPECT_EQ(pass(), -1);
  EXPECT_EQ(pass(), 254 + 256 * 3);
  EXPECT_EQ(calls_of(GameFn::events_run_due).size(), 1u);
}

TEST_F(Mode0Passes, InAMenuTheWorldStandsStillWhileRequestsAndEventsGoOn) {
  const std::uint32_t menu = 1;
  EXPECT_EQ(event_passes(50, menu), (std::vector<int>{25, 50}));
  EXPECT_TRUE(calls_of(GameFn::mode0_travel_step).empty());
  EXPECT_TRUE(calls_of(GameFn::world_travel_tick).empty());
  EXPECT_TRUE(calls_of(GameFn::object_moves_update).empty());
  set_request(9, 2);
  EXPECT_EQ(pass(menu), 1);
}

// The request's result comes back before the counter moves, so such a pass does not count towards
// the 25.
TEST_F(Mode0Passes, ARequestEndsThePassBeforeTheWorldPart) {
  set_request(10, 4);
  EXPECT_EQ(pass(), 7);
  EXPECT_TRUE(calls_of(GameFn::mode0_travel_step).empty());
  EXPECT_EQ(kMode0PassCounter.get(), 0);
}

// Starting at 24 makes the first pass run the events, whose fake calls the handler again. The
// nested passes give -1, then 1 for request 9, yet the counter ends at 25 and the travel step ran
// once, so neither reached the world part. The outer pass still returns -1.
TEST_F(Mode0Passes, ANestedPassServesRequestsAndLeavesTheWorldAlone) {
  std::vector<std::int32_t> nested;
  fake_neighbour(GameFn::events_run_due, [&](const RecordedCall&) {
    nested.push_back(pass());
    set_request(9, 1);
    nested.push_back(pass());
    return 0u;
  });
  kMode0PassCounter.set(24);
  EXPECT_EQ(pass(), -1);
  EXPECT_EQ(nested, (std::vector<std::int32_t>{-1, 1}));
  EXPECT_EQ(calls_of(GameFn::mode0_travel_step).size(), 1u);
  EXPECT_EQ(kMode0PassCounter.get(), 25);
  EXPECT_EQ(kMode0PassBusy.get(), 0);
}

TEST_F(Mode0Passes, AChangedRowStampRedrawsTheLogRows) {
  kMode0RowStamp.set(5);
  kMode0SeenRowStamp.set(4);
  pass();
  for (std::uint32_t row = 0; row < kMode0ListRowCount; ++row)
    EXPECT_TRUE(UiControl(mode0_list_row(row).get()).has(kControlRedraw)) << row;
  EXPECT_EQ(kMode0SeenRowStamp.get(), 5);
}

}  // namespace
