/*
 * Calls the game's own routines that open a dialog root, build its panel, draw its frame and close
 * it, then checks the records and pixels they leave in guest memory. A test pokes a frame style,
 * takes a record from new_dialog, opens it under the screen root and, where it needs borders,
 * calls make_panel, which adds the draw handler and four drag strips. The style has to be in place
 * before the panel, whose tile steps and border sizes come from it. Closing takes the controls
 * down but leaves the record's memory to the test, so mem_release comes after close_dialog_root.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/interface/dialog_root.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

using DialogRoot = DialogTest;

// A guest address, not a style number: the poke helpers write three bytes per frame piece from
// here on, so a later poke replaces the earlier style.
constexpr std::uint32_t kRootTestStyle = kDialogFrameStyle;

// Returns what the game answers, which is the record's own address. The record stays the caller's
// to close and then release.
std::uint32_t open_test_root(std::uint32_t dialog, std::int32_t x, std::int32_t y) {
  return game_call<GameFn::create_dialog_root>(dialog, kScreenRoot, x, y, kRootTestStyle);
}

}  // namespace

TEST_F(DialogRoot, CreatingTheRootSetsTheDefaultsAndTheOpeningTime) {
  poke_square_style(kRootTestStyle, 8);
  // The clock is set before opening because the root copies it; the closing test shows what the
  // copy is used for.
  wr32(kGameClock, 12345);
  const std::uint32_t dialog = new_dialog();
  EXPECT_EQ(open_test_root(dialog, 30, 40), dialog);
  const UiDialog root(dialog);
  EXPECT_EQ(root.parent().get(), kScreenRoot);
  // Without a panel the root has no extent yet, so the opening point fills both corners.
  EXPECT_EQ(placement_of(dialog), (std::vector<std::int16_t>{30, 40, 30, 40}));
  EXPECT_EQ(root.layer().get(), kDialogRootLayer);
  // The new control's first draw, its kept background and the root bits.
  EXPECT_EQ(root.flags().get(),
            kDialogRootFlags | kControlKeepsBackground | kControlMoved | kControlRedraw);
  // In the order read: font 2, unit 8, line height 16, four margins of 0, line gap 4, and -1 for
  // both press coordinates. The zero margins are why later tests set theirs after opening.
  EXPECT_EQ(
      std::vector<std::int32_t>(
          {root.font().get(), root.unit().get(), root.line_height().get(), root.top_margin().get(),
           root.bottom_margin().get(), root.left_margin().get(), root.right_margin().get(),
           root.line_gap().get(), root.press_x().get(), root.press_y().get()}),
      (std::vector<std::int32_t>{2, 8, 16, 0, 0, 0, 0, 4, -1, -1}));
  // The limits also start at the opening point; building the panel sets them to 0, as the border
  // strip test shows.
  EXPECT_EQ(std::vector<std::int16_t>({root.limit_left().get(), root.limit_top().get(),
                                       root.limit_right().get(), root.limit_bottom().get()}),
            (std::vector<std::int16_t>{30, 40, 30, 40}));
  EXPECT_EQ(root.style().get(), kRootTestStyle);
  EXPECT_EQ(root.opened_at().get(), 12345u);
  game_call<GameFn::close_dialog_root>(dialog);
  game_call<GameFn::mem_release>(dialog);
}

TEST_F(DialogRoot, ThePanelRoundsTheContentWithItsMarginsUpToWholeTiles) {
  // The inner size is (content + both margins + step - 1) / step * step. For step 8, 50 + 4 = 54
  // gives 61 / 8 = 7 tiles, or 56; content 53 makes 57, which needs an eighth tile, 64. In the
  // negative rows -10 + 7 = -3 divides to 0, while -20 + 7 = -13 divides to -1 and gives -8.
  const struct {
    std::int8_t step;
    std::int32_t margin_a, margin_b, content, inner;
  } cases[] = {
      {8, 2, 2, 50, 56},
      {8, 2, 2, 52, 56},
      {8, 2, 2, 53, 64},
      {8, 0, 0, 0, 0},
      {8, 0, 0, 1, 8},
      {5, 1, 1, 3, 5},
      {5, 1, 1, 4, 10},
      {1, 3, 4, 7, 14},
      // Signed division rounds toward zero.
      {8, 0, 0, -10, 0},
      {8, 0, 0, -20, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.content));
    // The step differs from case to case, so style and bundle are poked again before the next
    // dialog is built.
    poke_square_style(kRootTestStyle, c.step);
    const std::uint32_t dialog = new_dialog();
    open_test_root(dialog, 0, 0);
    const UiDialog root(dialog);
    // Margins must be set between opening and make_panel, since opening zeroes them and the panel
    // adds them to the content. The two values are crossed between the axes, but both sums are
    // margin_a + margin_b, so one expected number serves width and height.
    root.left_margin().set(c.margin_a);
    root.right_margin().set(c.margin_b);
    root.top_margin().set(c.margin_b);
    root.bottom_margin().set(c.margin_a);
    EXPECT_EQ(make_panel(dialog, c.content, c.content, kRootTestStyle),
              std::make_pair(c.inner, c.inner));
    game_call<GameFn::close_dialog_root>(dialog);
    game_call<GameFn::mem_release>(dialog);
  }
}

TEST_F(DialogRoot, TheBorderStripsLieOverTheFourBorders) {
  // Corners 2 x 2; top 4 high with step 5; bottom 6 high; left 3 wide with
  // step 7; right 9 wide.
  poke_frame_style(kRootTestStyle, {{'A', 'A', 2, 2},
                                    {'B', 'B', 2, 2},
                                    {'C', 'C', 2, 2},
                                    {'D', 'D', 2, 2},
                                    {'t', 't', 5, 4},
                                    {'u', 'u', 1, 6},
                                    {'l', 'l', 3, 7},
                                    {'r', 'r', 9, 1}});
  const std::uint32_t dialog = new_dialog();
  open_test_root(dialog, 100, 50);
  // The width follows the top tile's step and the height the left tile's: 20 is already four steps
  // of 5, while 20 rows need three steps of 7, 21. The steps of 1 in the bottom and right pieces
  // have no effect on the result.
  EXPECT_EQ(make_panel(dialog, 20, 20, kRootTestStyle), std::make_pair(20, 21));
  const UiDialog root(dialog);
  EXPECT_EQ(std::vector<std::int16_t>({root.limit_left().get(), root.limit_top().get(),
                                       root.limit_right().get(), root.limit_bottom().get()}),
            (std::vector<std::int16_t>{0, 0, 0, 0}));
  // An assertion that stops the test, because the next line reads the head of the handler list.
  ASSERT_EQ(root.handler_count().get(), 1);
  const UiHandler frame(root.handlers().get());
  EXPECT_EQ(frame.kind().get(), kDrawHandler);
  EXPECT_EQ(frame.caller_value().get(), 0u);
  EXPECT_EQ(frame.routine().get(), guest_address_of(GameFn::draw_dialog_frame));

  // Left, top, bottom, right; the bottom and right strips begin on the last
  // inner row and column (inner 20 x 21 from (3, 4)).
  const std::vector<std::vector<std::int16_t>> strips = {
      {0, 0, 2, 30}, {0, 0, 31, 3}, {0, 24, 31, 30}, {22, 0, 31, 30}};
  // Oldest first, so the index into the expected strips is also the order in which the panel
  // created them. The outer size is 3 + 20 + 9 = 32 by 4 + 21 + 6 = 31, which puts the last column
  // at 31 and the last row at 30.
  const std::vector<std::uint32_t> children = children_of(dialog);
  ASSERT_EQ(children.size(), strips.size());
  for (std::size_t i = 0; i < strips.size(); ++i) {
    const UiControl strip(children[i]);
    EXPECT_EQ(placement_of(children[i]), strips[i]) << i;
    // Unlike the root, a strip keeps no copy of what lies under it.
    EXPECT_EQ(strip.flags().get() & kControlKeepsBackground, 0u);
    ASSERT_EQ(strip.handler_count().get(), 1);
    const UiHandler press(strip.handlers().get());
    EXPECT_EQ(press.kind().get(), kMouseEventHandler);
    // The press handler sits on the strip but carries the dialog's address, so a drag begun on a
    // border concerns the whole dialog.
    EXPECT_EQ(press.caller_value().get(), dialog);
    EXPECT_EQ(press.routine().get(), guest_address_of(GameFn::dialog_drag_start));
  }
  game_call<GameFn::close_dialog_root>(dialog);
  game_call<GameFn::mem_release>(dialog);
}

TEST_F(DialogRoot, ARootAboveTheScreenIsPlacedAtTheOrigin) {
  poke_square_style(kRootTestStyle, 8);
  // Only a negative y moves the first corner, and it moves both coordinates: (30, -5) becomes (0,
  // 0), while the second corner keeps 30, -5. A y of 0 is still on the screen, and a negative x
  // with y 7 is left as it is.
  const struct {
    std::int32_t x, y;
    std::vector<std::int16_t> placed;
  } cases[] = {{30, -5, {0, 0, 30, -5}}, {30, 0, {30, 0, 30, 0}}, {-30, 7, {-30, 7, -30, 7}}};
  for (const auto& c : cases) {
    const std::uint32_t dialog = new_dialog();
    open_test_root(dialog, c.x, c.y);
    make_panel(dialog, 10, 10, kRootTestStyle);
    EXPECT_EQ(placement_of(dialog), c.placed) << c.x << "," << c.y;
    game_call<GameFn::close_dialog_root>(dialog);
    game_call<GameFn::mem_release>(dialog);
  }
}

TEST_F(DialogRoot, AZeroTileStepIsTheMachinesDivideError) {
  poke_square_style(kRootTestStyle, 0);
  const std::uint32_t dialog = new_dialog();
  open_test_root(dialog, 0, 0);
  // The death test runs the call in a child process, so this process goes on with its dialog still
  // lacking a panel. The message is looked for in the log afterwards.
  EXPECT_EXIT(make_panel(dialog, 10, 10, kRootTestStyle), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 0041d5cb"), std::string::npos);
}

TEST_F(DialogRoot, AStripThatCannotBeAllocatedEndsTheGameBeforeAnyHandlerIsAdded) {
  poke_square_style(kRootTestStyle, 8);
  const std::uint32_t dialog = new_dialog();
  open_test_root(dialog, 0, 0);
  // The second strip cannot be had.
  expect_out_of_memory_end(UiControl::kBytes, 2,
                           [dialog] { make_panel(dialog, 10, 10, kRootTestStyle); });
  // The first strip was linked to the dialog before the second allocation failed, so it is still
  // there as a child when the dialog is closed.
  EXPECT_EQ(children_of(dialog).size(), 1u);
  game_call<GameFn::close_dialog_root>(dialog);
  game_call<GameFn::mem_release>(dialog);
}

TEST_F(DialogRoot, TheFrameIsTiledEdgesFirstAndCornersOverThem) {
  poke_square_style(kRootTestStyle, 4);
  // Pixels the frame routine does not touch must read as the background character, or the
  // surrounding rows and columns of the picture could not be compared.
  clear_frame();
  const std::uint32_t dialog = new_dialog();
  open_test_root(dialog, 10, 20);
  EXPECT_EQ(make_panel(dialog, 8, 4, kRootTestStyle), std::make_pair(8, 4));
  const UiDialog root(dialog);
  // The draw routine is called directly, so the test supplies the screen edges itself. They are
  // inclusive: 4 + 8 + 4 = 16 columns run from 10 to 25, and 4 + 4 + 4 = 12 rows from 20 to 31.
  root.left().set(10);
  root.top().set(20);
  root.right().set(25);
  root.bottom().set(31);
  // The panel added a single handler, so the head of the list is the draw handler the routine
  // expects. Its answer lets the event go on to others.
  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::draw_dialog_frame>(dialog, root.handlers().get(), 0u)),
            kEventPassesOn);
  // Two top and two bottom tiles (inner width 8, step 4), one left and one
  // right; the bottom corners are centred one row above the bottom edge.
  EXPECT_EQ(frame_picture(9, 19, 18, 14), (std::vector<std::string>{
                                              "------------------",
                                              "-AAAATtttTtttBBBB-",
                                              "-AAAATtttTtttBBBB-",
                                              "-AAAATtttTtttBBBB-",
                                              "-AAAATtttTtttBBBB-",
                                              "-llll########rrrr-",
                                              "-llll########rrrr-",
                                              "-llll########rrrr-",
                                              "-CCCC########DDDD-",
                                              "-CCCCUuuuUuuuDDDD-",
                                              "-CCCCUuuuUuuuDDDD-",
                                              "-CCCCUuuuUuuuDDDD-",
                                              "-----UuuuUuuu-----",
                                              "------------------",
                                          }));
  game_call<GameFn::close_dialog_root>(dialog);
  game_call<GameFn::mem_release>(dialog);
}

TEST_F(DialogRoot, ClosingRightAfterOpeningGivesTheTimeBackAndEmptiesTheKeys) {
  poke_square_style(kRootTestStyle, 8);
  wr32(kGameClock, 1000);
  const std::uint32_t dialog = new_dialog();
  open_test_root(dialog, 10, 10);
  make_panel(dialog, 30, 30, kRootTestStyle);
  // The strips are collected before closing, which unlinks them and would leave nothing to walk.
  const std::vector<std::uint32_t> strips = children_of(dialog);
  // The dialog is open for 377 ticks; closing takes them off again, 1377 - 377 = 1000, so the time
  // spent in it does not count.
  wr32(kGameClock, 1000 + 377);
  g_dialog_fakes.keys = {{'a'}, {'b'}, {27}};
  // Drops what opening and building logged, so the comparison below covers closing alone.
  g_dialog_fakes.log.clear();

  EXPECT_EQ(game_call<GameFn::close_dialog_root>(dialog), dialog);
  EXPECT_EQ(rd32(kGameClock), 1000u);
  EXPECT_TRUE(g_dialog_fakes.keys.empty());
  // Three keys are waiting but four reads are logged: the fourth finds the queue empty and ends
  // the draining. The last entry carries the same 377 ticks.
  EXPECT_EQ(g_dialog_fakes.log,
            (std::vector<std::string>{"char", "char", "char", "char", "shift 6355472 377"}));
  EXPECT_FALSE(control_is_live(dialog));
  for (const std::uint32_t strip : strips) EXPECT_FALSE(control_is_live(strip));
  EXPECT_EQ(UiControl(kScreenRoot).last_child().get(), 0u);
  // The record can still be read here because closing does not free it; that happens in the
  // release below.
  EXPECT_EQ(UiControl(dialog).flags().get() & kControlOpaque, 0u);
  game_call<GameFn::mem_release>(dialog);
}
