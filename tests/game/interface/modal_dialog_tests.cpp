/*
 * Tests the modal loop that runs a dialog: the steps a mode takes, how input turns into events and
 * what ends the loop. Handlers on a single control and the fakes for scene, sound, mouse and keys
 * write to one shared log, so a test can compare the order of the steps. A pass updates the scene,
 * flushes, does its service and pass handlers, and then reads the mouse and the keys. A handler
 * answers -1 to go on. Answers such as 0, 3 or -3 end the loop and become its result, while -4 and
 * -5 change how presses are treated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/interface/modal_dialog.h"
#include "game/records/game_clock.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"

namespace {

// The scene update that also tells the loop state it finds: "scene 1/4".
void scene_update_with_state(std::uint32_t, std::int32_t state) {
  g_dialog_fakes.log.push_back("scene " + std::to_string(state) + "/" +
                               std::to_string(rds32(kDialogLoopState)));
}

class ModalDialog : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    fakes_.install(GameFn::scene_update, &game_function<&scene_update_with_state>);
    // 77 plays the loop state of the caller. A mode that sets its own state must put 77 back at
    // the end, and mode 12 runs with it unchanged.
    wr32(kDialogLoopState, 77);
    // A control over the middle of the screen whose entries log.
    target_ = make_control(kScreenRoot, 100, 100, 199, 199);
  }

  // Makes a handler that writes its name to the log and gives the chosen answer. The default of -1
  // lets the loop go on.
  std::uint32_t logger(const std::string& name, std::int32_t answer = -1) {
    return routine([name, answer](std::uint32_t, std::uint32_t, std::uint32_t) {
      g_dialog_fakes.log.push_back(name);
      return answer;
    });
  }

  // A pass entry that answers `answer` in the pass numbered `on` (from 1).
  void answer_in_pass(unsigned on, std::int32_t answer) {
    // The pass entry is answered before that pass reads the mouse. Ending in pass 2 therefore
    // leaves one pass that handles input. The count goes on across runs, so passes_ has to be set
    // to 0 before another one.
    add_entry(target_, kPassHandler,
              routine([this, on, answer](std::uint32_t, std::uint32_t, std::uint32_t) {
                return ++passes_ == on ? answer : -1;
              }));
  }

  // The root comes last here, unlike in the game's function, so that a test can leave it out.
  static std::int32_t run(std::uint32_t mode, std::uint32_t root = 0) {
    return static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(root, mode));
  }

  static std::vector<std::string>& log() { return g_dialog_fakes.log; }
  // The log without the lines of the loop's machinery.
  static std::vector<std::string> events() {
    // Drops the lines that the loop's own steps log and keeps what the handlers wrote. Scene lines
    // vary with the state, so they are matched by their beginning.
    std::vector<std::string> seen;
    for (const std::string& line : log())
      if (line.rfind("scene", 0) != 0 && line != "flush" && line != "sound" &&
          line != "service 1" && line != "mouse" && line != "key" && line != "released")
        seen.push_back(line);
    return seen;
  }

  std::uint32_t target_ = 0;
  unsigned passes_ = 0;
};

}  // namespace

TEST_F(ModalDialog, EveryModeSetsItsLoopStateAndEndsItsOwnWay) {
  struct Case {
    std::uint32_t mode;
    std::int32_t result;
    std::vector<std::string> log;
  };
  const std::vector<std::string> pass = {"scene 0/0", "flush", "service 1"};
  const Case cases[] = {
      {0, -1, {"scene 1/1", "flush", "sound"}},
      {1, 0, {"released", "mouse", "scene 0/0", "flush", "service 1", "scene 2/0", "sound"}},
      {2, 0, {"released", "mouse", "scene 1/1", "flush", "service 1", "scene 1/1", "sound"}},
      {3, -1, {"scene 1/1"}},
      {4, -1, {"scene 3/3", "flush", "sound"}},
      {5, -1, {"scene 1/1", "sound"}},
      {6, 0, {"released", "mouse", "scene 0/0", "flush", "service 1", "scene 0/0", "sound"}},
      {7, -1, {"scene 1/4", "sound"}},
      {8, -1, {"scene 0/0", "flush", "sound"}},
      {9, -1, {"scene 1/6", "flush", "sound"}},
      {12, 0, {"scene 77/77", "flush", "service 1", "scene 1/77", "sound"}},
  };
  // Modes 1, 2, 6 and 12 run a pass and return the 0 of this handler. The other modes in the table
  // finish without a pass and return -1.
  answer_in_pass(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log().clear();
    passes_ = 0;
    EXPECT_EQ(run(c.mode), c.result);
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(rds32(kDialogLoopState), 77);  // the caller's
  }
}

TEST_F(ModalDialog, ModeOneStartsWithThePointerNowhereSoHoverEventsGoOutAtOnce) {
  add_entry(target_, kEnterHandler, logger("enter"));
  // Both mouse records have the same position, so the enter event comes from the forgotten pointer
  // and not from a move. It goes out in pass 1, and pass 2 then ends the loop with 3.
  answer_in_pass(2, 3);
  g_dialog_fakes.mouse = {{150, 150}, {150, 150}};
  EXPECT_EQ(run(1), 3);
  EXPECT_EQ(events(), std::vector<std::string>{"enter"});
}

TEST_F(ModalDialog, QueuedPressesAndReleasesAlternateWithARefreshAfterEachPair) {
  add_entry(target_, kMouseEventHandler, logger("press"));
  add_entry(target_, kReleaseHandler, logger("release"));
  answer_in_pass(2, 0);
  // One record brings two presses and two releases. They go out as press, release, press, release,
  // with a scene update and a sound step after each pair, before the key is read.
  g_dialog_fakes.mouse = {{150, 150}, {150, 150, 0, 2, 2}};
  EXPECT_EQ(run(2), 0);
  const std::vector<std::string> expected = {
      "released", "mouse",     "scene 1/1", "flush",     "service 1", "mouse",     "press",
      "release",  "scene 1/1", "sound",     "press",     "release",   "scene 1/1", "sound",
      "key",      "scene 1/1", "flush",     "service 1", "scene 1/1", "sound"};
  EXPECT_EQ(log(), expected);
}

TEST_F(ModalDialog, ARepeatedPressComesBackUntilItsReleaseIsSwallowed) {
  // The answer -4 asks for the press again. Pass 1 sends it, pass 2 repeats it while the button is
  // held, and the release in pass 3 reaches no handler.
  add_entry(target_, kMouseEventHandler, logger("press", -4));
  add_entry(target_, kReleaseHandler, logger("release"));
  answer_in_pass(5, 0);
  g_dialog_fakes.mouse = {{}, {150, 150, 1, 1, 0}, {150, 150, 1}, {150, 150, 0, 0, 1}, {150, 150}};
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"press", "press"}));
}

TEST_F(ModalDialog, DroppingPressesTakesTheQueuedOnesAndAsManyReleases) {
  // Three presses are waiting. The answer -5 to the first drops the other two along with two
  // releases, which leaves 3 - 2 = 1 release to send.
  add_entry(target_, kMouseEventHandler, logger("press", -5));
  add_entry(target_, kReleaseHandler, logger("release"));
  answer_in_pass(3, 0);
  g_dialog_fakes.mouse = {{}, {150, 150, 0, 3, 3}};
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"press", "release"}));
}

TEST_F(ModalDialog, ThePointerLeavesAndComesBackOnceEachAndStillnessSendsNothing) {
  add_entry(target_, kEnterHandler, logger("enter"));
  add_entry(target_, kLeaveHandler, logger("leave"));
  answer_in_pass(6, 0);
  // Pass 1 enters at (150, 150), pass 2 leaves at (10, 10) and pass 4 enters again at (151, 150).
  // Passes 3 and 5 find the position unchanged.
  g_dialog_fakes.mouse = {{150, 150}, {150, 150}, {10, 10}, {10, 10}, {151, 150}, {151, 150}};
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"enter", "leave", "enter"}));
}

TEST_F(ModalDialog, EnterClicksAtThePointer) {
  std::vector<std::int32_t> seen;
  for (const std::uint8_t kind : {kMouseEventHandler, kReleaseHandler})
    add_entry(target_, kind, routine([&seen](std::uint32_t, std::uint32_t, std::uint32_t event) {
                const MouseInput record(event);
                seen.insert(seen.end(), {record.x().get(), record.y().get(),
                                         static_cast<std::int32_t>(record.buttons().get())});
                return -1;
              }));
  answer_in_pass(3, 0);
  // The record has 2 in its button field, yet the press and the release made from Enter both carry
  // 0, at the position read in the same pass.
  g_dialog_fakes.mouse = {{}, {120, 130, 2}};
  g_dialog_fakes.keys = {{kEnterKey, 0x1C00}};
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{120, 130, 0, 120, 130, 0}));
}

TEST_F(ModalDialog, KeysGoOutWithTheLastKeyWordHoldingTheirClock) {
  add_entry(
      target_, kKeyHandler, routine([](std::uint32_t, std::uint32_t, std::uint32_t key) {
        g_dialog_fakes.log.push_back("key " + std::to_string(KeyEvent(key).character().get()));
        return -1;
      }));
  answer_in_pass(5, 0);
  wr32(kGameClock, 500);
  // The third key equals the last key word (the clock) and comes within 72
  // units of it: the one key the literal test drops.
  g_dialog_fakes.keys = {{'a'}, {'b'}, {500}, {}};
  EXPECT_EQ(run(2), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"key 97", "key 98"}));
  EXPECT_EQ(rd32(kLastKeyWord), 0u);
}

TEST_F(ModalDialog, StoringZeroInTheRunWordEndsTheLoopAfterThePass) {
  // The third argument is the address of the loop's run word. Clearing it does not cut the pass
  // short, as the mouse and the key are still read. No handler gave an answer, so the result is
  // -1. The end redraw also differs: scene 1 and a flush here, scene 2 without one when mode 1
  // ends on an answer.
  add_entry(target_, kPassHandler, routine([](std::uint32_t, std::uint32_t, std::uint32_t run) {
              wr32(run, 0);
              return -1;
            }));
  add_entry(target_, kDrawHandler, logger("draw"));
  g_dialog_fakes.mouse = {{150, 150}};
  EXPECT_EQ(run(1), -1);
  // The pass ran to its end; the end redraw drew nothing new.
  EXPECT_EQ(log(),
            (std::vector<std::string>{"released", "mouse", "scene 0/0", "draw", "flush",
                                      "service 1", "mouse", "key", "scene 1/0", "flush", "sound"}));
}

TEST_F(ModalDialog, APassCallbackOrAClosingHandlerEndsTheLoop) {
  // The callback gets the root as its first argument. It answers 6 for 0x1234 alone, so the result
  // shows that the root was passed on.
  wr32(kDialogPassCallback, routine([](std::uint32_t root, std::uint32_t, std::uint32_t) {
         return root == 0x1234 ? 6 : -1;
       }));
  EXPECT_EQ(run(2, 0x1234), 6);
  wr32(kDialogPassCallback, 0);
  add_entry(target_, kMouseEventHandler, logger("press", -3));
  // The record holds a press and a release, but the answer -3 ends the loop at the press and the
  // release is not sent.
  g_dialog_fakes.mouse = {{}, {150, 150, 0, 1, 1}};
  log().clear();
  EXPECT_EQ(run(1), -3);
  EXPECT_EQ(events(), std::vector<std::string>{"press"});
  EXPECT_EQ(log().back(), "sound");
}
