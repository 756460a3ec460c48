/*
 * Tests the two layers around the menu: the loop that plays a dialogue and then reopens the menu
 * until a result ends it, and the mode-254 runner that shows a closing text or sets up the menu
 * scene and enters that loop. The menu's answers come from results_ and the polled keys from
 * keys_, so both must be filled before the call. Values that the loop changes only for the
 * dialogue are caught inside the faked dialogue_run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/screen/frame_globals.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/shell_test_fixture.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kMenuSceneLocation = 0x00200000;
constexpr std::uint32_t kMenuSceneObject = 0x00210000;
constexpr std::uint32_t kConversationWindowPos = 0x502F18;
constexpr std::uint32_t kNoDialogueArgument = 0xFFFFFFFF;

// The lead into the menu and the mode-254 runner over faked neighbours: the
// menu answers the results of a script, key polls the keys of a queue.
class MenuScene : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    wr32(kCurrentLocation, kMenuSceneLocation);
    // Starts as pending, so that the loop has something to clear.
    wr8(kMenuSceneLocation + kLocationRebuildPending, 1);
    wr32(kMenuSceneObject + kObjectFlags, 0x101);
    // Two 16-bit halves of 100 each. The loop moves the window for the dialogue and has to bring
    // this value back.
    wr32(kConversationWindowPos, 0x00640064);
    // Answers with the member and not a constant, so a test can set it to 0 and make the lookup
    // fail.
    recorder_.fake(GameFn::object_resolve, 1, [this](const RecordedCall&) { return object_; });
    recorder_.fake(GameFn::dialogue_run, 7, [this](const RecordedCall&) {
      // Read here because the position is restored before the loop returns, when it would be too
      // late to see it.
      window_pos_in_dialogue_ = rd32(kConversationWindowPos);
      object_flags_in_dialogue_ = rd32(kMenuSceneObject + kObjectFlags);
      return 0u;
    });
    recorder_.fake(GameFn::run_game_menu, 1, [this](const RecordedCall&) {
      // Takes one scripted answer per call. The script has to end with one that stops the loop,
      // since the queue must not run empty.
      const std::uint32_t result = results_.front();
      results_.pop_front();
      return result;
    });
    recorder_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
      // Gives out keys_ key presses and then 0, the sign that no key is waiting.
      if (keys_ == 0) return 0u;
      --keys_;
      return 0x1Bu;
    });
    recorder_.fake(GameFn::show_closing_text, 2);
    recorder_.fake(GameFn::apply_palette_resource, 2);
    recorder_.fake(GameFn::mark_rect_dirty, 4);
    recorder_.fake(GameFn::dialogue_set_line_state, 5);
  }

  GameCallRecorder recorder_;
  std::uint32_t object_ = kMenuSceneObject;
  std::deque<std::uint32_t> results_;
  int keys_ = 0;
  std::uint32_t window_pos_in_dialogue_ = 0;
  std::uint32_t object_flags_in_dialogue_ = 0;
};

using MenuLoop = MenuScene;

// The runner of mode 254 over a faked menu loop.
class Mode254 : public MenuScene {
 protected:
  void SetUp() override {
    MenuScene::SetUp();
    // Replaces the loop itself, so these tests end at its call and do not need results_.
    recorder_.fake(GameFn::game_menu_loop, 1, [](const RecordedCall&) { return 0x20FEu; });
  }
};

}  // namespace

TEST_F(MenuLoop, PlaysTheLeadInThenRunsTheMenuUntilItQuitsOrLeavesForTheLocation) {
  struct Case {
    std::deque<std::uint32_t> results;  // the last one ends the loop
  };
  // Results below 0xFF open the menu again, here 0, 0xFE and 1. From 0xFF up the result ends the
  // loop and is returned as it is: 0xFF, 0x100, 0x20FE and 0xFF05.
  for (const Case& c :
       {Case{{0xFF}}, Case{{0, 0xFE, 0x01, 0x20FE}}, Case{{0xFE, 0xFF05}}, Case{{0x100}}}) {
    SCOPED_TRACE(c.results.back());
    recorder_.clear();
    results_ = c.results;
    wr32(kConversationWindowPos, 0x00640064);
    EXPECT_EQ(game_call<GameFn::game_menu_loop>(0x4F0BFDu), c.results.back());
    // Nothing left over means that the loop did not stop at an earlier answer.
    EXPECT_TRUE(results_.empty());
    std::vector<RecordedCall> expected = {
        {GameFn::object_resolve, {0x5F0106}},
        {GameFn::dialogue_run,
         {95, 0, 0, 0x4F0BFD, kNoDialogueArgument, kNoDialogueArgument, kNoDialogueArgument}}};
    for (std::size_t i = 0; i < c.results.size(); ++i)
      expected.push_back({GameFn::run_game_menu, {0}});
    EXPECT_EQ(recorder_.calls(), expected);
    // For the dialogue the halves become 455 and 50.
    EXPECT_EQ(window_pos_in_dialogue_, 0x01C70032u);
    EXPECT_EQ(rd32(kConversationWindowPos), 0x00640064u);
    // Bit 0x20 was added to 0x101 by the time the dialogue ran.
    EXPECT_EQ(object_flags_in_dialogue_, 0x121u);
    EXPECT_EQ(rd8(kMenuSceneLocation + kLocationRebuildPending), 0);
  }
}

TEST_F(MenuLoop, AnUnresolvedMenuObjectEndsTheGame) {
  object_ = 0;
  // The exit reaches the test as an exception, after the fatal message was recorded with code 1.
  EXPECT_THROW(game_call<GameFn::game_menu_loop>(0u), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(read_guest_text(g_service_fakes.fatals[0].message),
            "Cannot resolve object reference 0x5F0106");
  // The lookup comes first, so a failure leaves no dialogue half played.
  EXPECT_TRUE(recorder_.calls_of(GameFn::dialogue_run).empty());
}

TEST_F(Mode254, ClosingTextScreensFor3And32TheMenuSceneOtherwiseAfterTheKeysAreDrained) {
  // The whole screen is marked dirty with inclusive edges, so 640 by 480 becomes 639 and 479.
  wr32(kScreenPitch, 640);
  wr32(kScreenHeight, 480);
  const RecordedCall drained{GameFn::key_poll_char, {}};
  // The calls expected for the menu scene. All 14 lines are set to state 3 first and the chosen
  // one to 2 afterwards; the other way round, the sweep would undo the choice.
  const auto menu_scene = [&drained](std::uint32_t line) {
    std::vector<RecordedCall> calls = {drained,
                                       drained,
                                       drained,
                                       {GameFn::apply_palette_resource, {0x4F0BF2, 0x23}},
                                       {GameFn::mark_rect_dirty, {0, 0, 639, 479}}};
    for (std::uint32_t i = 0; i < 14; ++i)
      calls.push_back({GameFn::dialogue_set_line_state, {95, 34, 43, i, 3}});
    calls.push_back({GameFn::dialogue_set_line_state, {95, 34, 43, line, 2}});
    calls.push_back({GameFn::game_menu_loop, {0x4F0BFD}});
    return calls;
  };
  struct Case {
    std::uint32_t n, result;
    std::vector<RecordedCall> calls;
  };
  const Case cases[] = {
      {3, 255, {drained, drained, drained, {GameFn::show_closing_text, {0x4F0BD0, 0x4F0BC6}}}},
      {32, 255, {drained, drained, drained, {GameFn::show_closing_text, {0x4F0BE6, 0x4F0BDC}}}},
      {1, 0x20FE, menu_scene(0)},
      {4, 0x20FE, menu_scene(0)},
      {7, 0x20FE, menu_scene(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    recorder_.clear();
    // Two waiting keys take three polls, the third finding none, which is why each expected list
    // starts with three.
    keys_ = 2;
    EXPECT_EQ(game_call<GameFn::mode254_screen_run>(c.n), c.result);
    EXPECT_EQ(recorder_.calls(), c.calls);
  }
}
