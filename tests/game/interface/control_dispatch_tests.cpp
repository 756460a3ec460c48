/*
 * Sends events into small control trees in guest memory and checks who receives them, in what
 * order, and what the dispatch returns. Each test hangs entries on controls whose routines append
 * a name to the shared log of g_dialog_fakes, dispatches a kind with an event address and a mode,
 * and compares the log. The pointer position travels through one guest record that is refilled for
 * each positioned dispatch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kPointer = kControlTestData;

class ControlDispatch : public ControlTest {
 protected:
  // A routine that logs "<name>" and answers `answer`.
  std::uint32_t logger(const std::string& name, std::int32_t answer = -1) {
    // The lambda copies name and answer, because it runs after logger has returned.
    return routine([name, answer](std::uint32_t, std::uint32_t, std::uint32_t) {
      g_dialog_fakes.log.push_back(name);
      return answer;
    });
  }

  static std::int32_t dispatch(std::uint32_t control, std::uint32_t kind, std::uint32_t event,
                               std::uint32_t mode) {
    return static_cast<std::int32_t>(
        game_call<GameFn::dispatch_control_event>(control, kind, event, mode));
  }

  // Each call overwrites the same record, so build the event right where it is dispatched.
  static std::uint32_t pointer_at(std::int32_t x, std::int32_t y) {
    MouseInput(kPointer).x().set(x);
    MouseInput(kPointer).y().set(y);
    return kPointer;
  }

  static std::vector<std::string>& log() { return g_dialog_fakes.log; }
};

}  // namespace

TEST_F(ControlDispatch, ModeZeroTellsNoHandlerFromAHandlerThatWentOn) {
  const std::uint32_t control = make_control(0, 10, 10, 20, 20);
  EXPECT_EQ(dispatch(control, 3, pointer_at(15, 15), 0), -2);
  add_entry(control, 4, logger("release"));
  EXPECT_EQ(dispatch(control, 3, pointer_at(15, 15), 0), -2);  // no entry of the kind
  add_entry(control, 3, logger("press"));
  // -1 says a routine ran and let the event go on, -2 that none ran.
  EXPECT_EQ(dispatch(control, 3, pointer_at(15, 15), 0), -1);
  EXPECT_EQ(dispatch(control, 3, pointer_at(25, 15), 0), -2);  // missed
  EXPECT_EQ(dispatch(control, 3, pointer_at(15, 15), 1), -1);
  EXPECT_EQ(log(), (std::vector<std::string>{"press", "press"}));
}

TEST_F(ControlDispatch, TheTreeIsVisitedNewestBranchFirstAndDepthFirst) {
  const std::uint32_t older = make_control(kScreenRoot, 0, 0, 9, 9);
  const std::uint32_t newer = make_control(kScreenRoot, 0, 0, 9, 9);
  const std::uint32_t child = make_control(newer, 0, 0, 9, 9);
  add_entry(older, 9, logger("older"));
  add_entry(newer, 9, logger("newer"));
  add_entry(child, 9, logger("child"));
  add_entry(kScreenRoot, 9, logger("root"));
  // The root's own entry runs first, then the newer child with its whole subtree, then the older
  // one.
  EXPECT_EQ(dispatch(kScreenRoot, 9, 0, 3), -1);
  EXPECT_EQ(log(), (std::vector<std::string>{"root", "newer", "child", "older"}));
  // An answer ends the walk.
  add_entry(child, 9, logger("answer", 4));
  log().clear();
  // The child's first entry still answers -1, so its second runs, and that 4 becomes the result
  // before older is reached.
  EXPECT_EQ(dispatch(kScreenRoot, 9, 0, 3), 4);
  EXPECT_EQ(log(), (std::vector<std::string>{"root", "newer", "child", "answer"}));
}

TEST_F(ControlDispatch, HoverEventsGoOutOnlyOnChangesAndOnlyTheFirstEnteredEntryRuns) {
  const std::uint32_t control = make_control(0, 10, 10, 20, 20);
  add_entry(control, 6, logger("enter"));
  add_entry(control, 6, logger("second enter"));
  add_entry(control, 7, logger("leave"));
  struct Step {
    std::int32_t x;
    std::vector<std::string> seen;
  };
  // The control spans 10 to 20 in x: 15 enters, 16 stays inside, 30 leaves, 31 stays outside, and
  // 10 enters again because the left edge belongs to the control.
  for (const Step& step : {Step{15, {"enter"}}, Step{16, {}}, Step{30, {"leave"}}, Step{31, {}},
                           Step{10, {"enter"}}}) {
    SCOPED_TRACE(step.x);
    log().clear();
    dispatch(control, 7, pointer_at(step.x, 15), 0);
    dispatch(control, 6, pointer_at(step.x, 15), 0);
    EXPECT_EQ(log(), step.seen);
  }
  // An entry without a routine still moves the hover bit.
  const std::uint32_t silent = make_control(0, 10, 10, 20, 20);
  add_entry(silent, 6, 0);
  dispatch(silent, 6, pointer_at(15, 15), 0);
  EXPECT_EQ(UiControl(silent).flags().get() & kControlHover, kControlHover);
}

TEST_F(ControlDispatch, AnInactiveControlGetsOnlyDrawEventsAndItsChildrenNone) {
  const std::uint32_t parent = make_control(kScreenRoot, 0, 0, 99, 99);
  const std::uint32_t child = make_control(parent, 0, 0, 99, 99);
  add_entry(parent, 8, logger("draw parent"));
  add_entry(parent, 3, logger("press parent"));
  add_entry(child, 3, logger("press child"));
  add_entry(child, 8, logger("draw child"));
  // The entries are already in place, so it is the flag that holds the presses back.
  UiControl(parent).add_flags(kControlDisabled);
  dispatch(kScreenRoot, 3, pointer_at(5, 5), 3);
  dispatch(kScreenRoot, 10, 0, 3);
  // Addressing the parent directly and walking from the root each draw it once, which gives the
  // two log lines.
  dispatch(parent, 8, 0, 0);
  dispatch(kScreenRoot, 8, 0, 3);
  EXPECT_EQ(log(), (std::vector<std::string>{"draw parent", "draw parent"}));
}

TEST_F(ControlDispatch, TheNewestDialogKeepsClicksAndPassEventsButKindNineReachesBoth) {
  std::uint32_t dialogs[2];
  for (const int i : {0, 1}) {
    const std::string name = i == 0 ? "old" : "new";
    dialogs[i] = make_control(kScreenRoot, 0, 0, 99, 99);
    UiControl(dialogs[i]).add_flags(kDialogRootFlags);
    const std::uint32_t button = make_control(dialogs[i], 0, 0, 99, 99);
    add_entry(button, 3, logger(name + " press"));
    add_entry(button, 10, logger(name + " pass"));
    add_entry(button, 9, logger(name + " nine"));
  }
  // Both buttons cover (5, 5), so the position cannot decide between the dialogs.
  for (const std::uint32_t kind : {3u, 10u, 9u}) dispatch(kScreenRoot, kind, pointer_at(5, 5), 3);
  EXPECT_EQ(log(), (std::vector<std::string>{"new press", "new pass", "new nine", "old nine"}));
  // Called with mode 0 a dialog root still passes events to its children.
  log().clear();
  dispatch(dialogs[0], 3, pointer_at(5, 5), 0);
  EXPECT_EQ(log(), std::vector<std::string>{"old press"});
}

TEST_F(ControlDispatch, AnyOtherKindIsDeliveredAtThePointLikeAPress) {
  const std::uint32_t control = make_control(0, 10, 10, 20, 20);
  add_entry(control, 20, logger("twenty"));
  // 52 is 20 + 32, so both kinds share a bit in a mask that counts modulo 32; the mask alone
  // cannot pick the entry.
  add_entry(control, 52, logger("fifty-two"));  // the kind byte must match
  dispatch(control, 20, pointer_at(25, 15), 0);
  // 0x114 has the low byte 0x14, which is 20. The dispatch before it misses at x = 25, so the one
  // log line comes from here.
  dispatch(control, 0x114, pointer_at(15, 15), 0);  // only the low byte counts
  EXPECT_EQ(log(), std::vector<std::string>{"twenty"});
}

TEST_F(ControlDispatch, AHandlerThatTakesItsOwnControlAwayIsTheLastToTouchIt) {
  const std::uint32_t older = make_control(kScreenRoot, 0, 0, 99, 99);
  add_entry(older, 3, logger("older"));
  const std::uint32_t doomed = make_control(kScreenRoot, 0, 0, 99, 99);
  add_entry(doomed, 3, routine([](std::uint32_t control, std::uint32_t entry, std::uint32_t) {
              // The entry lives in the control's handler array, so its kind is read before the
              // control is destroyed.
              g_dialog_fakes.log.push_back("gone " + std::to_string(UiHandler(entry).kind().get()));
              game_call<GameFn::destroy_control>(control, 0u);
              game_call<GameFn::mem_release>(control);
              return -1;
            }));
  add_entry(doomed, 3, logger("after"));
  // Fetched before the dispatch, because the control's fields are gone once the handler has
  // released it.
  const std::uint32_t handlers = UiControl(doomed).handlers().get();
  EXPECT_EQ(dispatch(kScreenRoot, 3, pointer_at(5, 5), 3), -1);
  EXPECT_EQ(log(), std::vector<std::string>{"gone 3"});
  // Both blocks must still hold the released pattern, so a late write to either would show as a
  // differing byte. The 40 bytes are two entries of 20.
  for (const auto& [block, bytes] :
       {std::pair{doomed, UiControl::kBytes}, std::pair{handlers, 40u}})
    EXPECT_EQ(peek_bytes(block, bytes), std::vector<std::uint8_t>(bytes, kReleasedBlockPattern));
}
