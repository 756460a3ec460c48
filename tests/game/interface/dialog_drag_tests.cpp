/*
 * Tests dragging a dialog by its frame, first by calling the three drag routines directly and then
 * through the modal loop. A press on a strip adds a held and a release entry to the screen root,
 * freezes the loop and draws an outline. Moves change only the stored offset and the outline; the
 * release applies the offset to the dialog, removes both entries and lifts the freeze. The press
 * must therefore come first, and the fixture compares video memory with a snapshot to see the
 * outline come and go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/dialog_root.h"
#include "game/interface/menu_dialog.h"
#include "game/interface/modal_dialog.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// A dialog whose panel covers (100, 100) to (179, 159) on the screen.
class DialogDrag : public DialogTest {
 protected:
  // The edges are inclusive, so the dialog is 80 by 60. That leaves 639 - 179 = 460 columns to the
  // right and 479 - 159 = 320 rows below.
  static constexpr std::int32_t kLeft = 100, kTop = 100, kRight = 179, kBottom = 159;

  void SetUp() override {
    DialogTest::SetUp();
    poke_square_style(kDialogFrameStyle, 8);
    dialog_ = new_dialog();
    game_call<GameFn::create_dialog_root>(dialog_, kScreenRoot, kLeft, kTop, kDialogFrameStyle);
    // The 64 by 44 panel with an 8-pixel border on each side fills the 80 by 60 rectangle. The far
    // edges are set by hand next, because creating the root takes just the left and top.
    make_panel(dialog_, 64, 44, kDialogFrameStyle);
    root().place_x1().set(kRight);
    root().place_y1().set(kBottom);
    redraw();
    game_call_named_entry<GameFn::N_hr_flush>();
    // The snapshot must follow the redraw and the flush, or it would lack the dialog and every
    // comparison would differ. The log is emptied last so that it holds the drag's own entries.
    shown_ = video();
    strip_ = UiControl(dialog_).last_child().get();
    g_dialog_fakes.log.clear();
  }

  // The dialog is closed before its block is released, and both happen before the base fixture is
  // torn down.
  void TearDown() override {
    game_call<GameFn::close_dialog_root>(dialog_);
    game_call<GameFn::mem_release>(dialog_);
    DialogTest::TearDown();
  }

  UiDialog root() const { return UiDialog(dialog_); }

  static std::vector<std::uint8_t> video() {
    return VideoFixture::video_bytes(0, VideoFixture::kWidth * VideoFixture::kHeight);
  }
  // Whether video memory shows the outline's top-left corner at (x, y).
  bool outline_at(std::int32_t x, std::int32_t y) const {
    // Compares one pixel with the snapshot, so any change at that spot counts as the outline.
    const std::size_t at =
        static_cast<std::size_t>(y) * VideoFixture::kWidth + static_cast<std::size_t>(x);
    return video()[at] != shown_[at];
  }

  // A mouse record at (x, y), as the loop hands it to the handlers.
  static std::uint32_t event_at(std::int32_t x, std::int32_t y) {
    // Writes into the shared current mouse record and touches just the coordinates. The end helper
    // passes the same record, with the position the last call left there.
    const MouseInput input(kCurrentMouseInput);
    input.x().set(x);
    input.y().set(y);
    return kCurrentMouseInput;
  }

  // The screen root's entry of `kind`.
  static std::uint32_t screen_entry(std::uint8_t kind) {
    // The first entry of the kind wins. When none is found the failure is recorded and 0 is
    // returned, without stopping the test at that point.
    const UiControl screen(kScreenRoot);
    for (std::int32_t i = 0; i < screen.handler_count().get(); ++i) {
      const UiHandler entry(screen.handlers().get() + UiHandler::kBytes * i);
      if (entry.kind().get() == kind) return entry.address();
    }
    ADD_FAILURE() << "no entry of kind " << int{kind};
    return 0;
  }

  std::int32_t start(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(game_call<GameFn::dialog_drag_start>(
        strip_, UiControl(strip_).handlers().get(), event_at(x, y)));
  }
  // The held entry is looked up on each call because it exists only between a press and its
  // release.
  std::int32_t move(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(game_call<GameFn::dialog_drag_move>(
        kScreenRoot, screen_entry(kMouseHeldHandler), event_at(x, y)));
  }
  std::int32_t end() {
    return static_cast<std::int32_t>(game_call<GameFn::dialog_drag_end>(
        kScreenRoot, screen_entry(kReleaseHandler), kCurrentMouseInput));
  }
  std::vector<std::int16_t> placement() const {
    return {root().place_x0().get(), root().place_y0().get(), root().place_x1().get(),
            root().place_y1().get()};
  }

  // The dialog and one of its frame strips, whose first handler entry is used for the press.
  std::uint32_t dialog_ = 0;
  std::uint32_t strip_ = 0;
  std::vector<std::uint8_t> shown_;
};

}  // namespace

TEST_F(DialogDrag, APressOnAStripFreezesTheLoopAndShowsTheOutline) {
  const std::int32_t entries = UiControl(kScreenRoot).handler_count().get();
  EXPECT_EQ(start(150, 120), kEventConsumed);
  EXPECT_EQ(UiControl(kScreenRoot).handler_count().get(), entries + 2);
  // Both new entries carry the dialog as caller value, and their ids equal the ones stored in the
  // dialog.
  const UiHandler held(screen_entry(kMouseHeldHandler));
  const UiHandler release(screen_entry(kReleaseHandler));
  EXPECT_EQ(held.caller_value().get(), dialog_);
  EXPECT_EQ(held.routine().get(), guest_address_of(GameFn::dialog_drag_move));
  EXPECT_EQ(held.id().get(), root().drag_move_id().get());
  EXPECT_EQ(release.caller_value().get(), dialog_);
  EXPECT_EQ(release.routine().get(), guest_address_of(GameFn::dialog_drag_end));
  EXPECT_EQ(release.id().get(), root().drag_end_id().get());
  EXPECT_EQ(root().press_x().get(), 150);
  EXPECT_EQ(root().press_y().get(), 120);
  EXPECT_EQ(root().drag_dx().get(), 0);
  EXPECT_EQ(root().drag_dy().get(), 0);
  EXPECT_EQ(rd32(kDialogFrozen), 1u);
  EXPECT_EQ(g_dialog_fakes.log, (std::vector<std::string>{"hide"}));
  EXPECT_TRUE(outline_at(kLeft, kTop));
  // Ends the drag so that no entry naming this dialog is left on the screen root when TearDown
  // closes it.
  end();
}

TEST_F(DialogDrag, MovesKeepTheOutlineWithItsLimitWordsOnTheScreen) {
  // Offsets are measured from the press at (150, 120). Moving to x 1150 asks for 1000 and gets
  // 460; a right limit of 5 lowers that to 455. A left limit of 4 lets the offset reach -104
  // instead of -100, while a top limit of -6 stops it at -94. At x 611 the request is 461, one
  // more than fits.
  const struct {
    const char* what;
    std::int32_t x, y;
    std::int16_t left, top, right, bottom;
    std::int32_t dx, dy;
  } cases[] = {
      {"inside", 170, 105, 0, 0, 0, 0, 20, -15},
      {"past the right and bottom", 1150, 900, 0, 0, 0, 0, 460, 320},
      {"past the left and top", -500, -500, 0, 0, 0, 0, -100, -100},
      {"right limit", 1150, 120, 0, 0, 5, 0, 455, 0},
      {"left limit", -500, 120, 4, 0, 0, 0, -104, 0},
      {"bottom limit", 150, 900, 0, 0, 0, 3, 0, 317},
      {"top limit", 150, -900, 0, -6, 0, 0, 0, -94},
      {"on the last column", 611, 120, 0, 0, 0, 0, 460, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(150, 120);
    // The limit words are set after the press, and the move still obeys them.
    root().limit_left().set(c.left);
    root().limit_top().set(c.top);
    root().limit_right().set(c.right);
    root().limit_bottom().set(c.bottom);
    EXPECT_EQ(move(c.x, c.y), kEventConsumed);
    EXPECT_EQ(root().drag_dx().get(), c.dx);
    EXPECT_EQ(root().drag_dy().get(), c.dy);
    EXPECT_TRUE(outline_at(kLeft + c.dx, kTop + c.dy));
    if (c.dx != 0 || c.dy != 0) {
      EXPECT_FALSE(outline_at(kLeft, kTop));
    }
    end();
    // The outline is erased and the dialog not yet drawn at its new place, so video memory equals
    // the snapshot again.
    EXPECT_EQ(video(), shown_);
    // Back to where the drag began, for the next case.
    root().place_x0().set(kLeft);
    root().place_y0().set(kTop);
    root().place_x1().set(kRight);
    root().place_y1().set(kBottom);
  }
}

TEST_F(DialogDrag, TheReleaseMovesTheDialogOnceAndMarksItAndItsChildren) {
  // Each move replaces the offset instead of adding to it. The last one gives 190 - 150 = 40 and
  // 135 - 120 = 15, so the left edge goes from 100 to 140; summing both moves would give 150.
  start(150, 120);
  move(160, 125);
  move(190, 135);
  g_dialog_fakes.log.clear();
  const std::int32_t entries = UiControl(kScreenRoot).handler_count().get();
  EXPECT_EQ(end(), kEventConsumed);
  EXPECT_EQ(UiControl(kScreenRoot).handler_count().get(), entries - 2);
  EXPECT_EQ(placement(), (std::vector<std::int16_t>{140, 115, 219, 174}));
  EXPECT_EQ(video(), shown_);
  EXPECT_EQ(rd32(kDialogFrozen), 0u);
  EXPECT_EQ(g_dialog_fakes.log, (std::vector<std::string>{"show"}));
  EXPECT_TRUE(root().has(kControlOpaque));
  EXPECT_EQ(root().flags().get() & kControlRedrawMoved, kControlRedrawMoved);
  // Children are chained backwards from the last one, and the walk ends at 0.
  for (std::uint32_t c = root().last_child().get(); c != 0; c = UiControl(c).previous().get())
    EXPECT_EQ(UiControl(c).flags().get() & kControlRedrawMoved, kControlRedrawMoved);
}

TEST_F(DialogDrag, AReleaseWithoutAMoveLeavesTheDialogInPlaceAndStillMarksIt) {
  // The press leaves both offsets at 0, so the release adds nothing to the placement; the redraw
  // mark does not depend on the offset.
  start(150, 120);
  end();
  EXPECT_EQ(placement(), (std::vector<std::int16_t>{kLeft, kTop, kRight, kBottom}));
  EXPECT_EQ(video(), shown_);
  EXPECT_EQ(root().flags().get() & kControlRedrawMoved, kControlRedrawMoved);
  for (std::uint32_t c = root().last_child().get(); c != 0; c = UiControl(c).previous().get())
    EXPECT_EQ(UiControl(c).flags().get() & kControlRedrawMoved, kControlRedrawMoved);
  // The next pass draws it again where it was.
  redraw();
  EXPECT_EQ(root().flags().get() & kControlRedrawMoved, 0u);
}

TEST_F(DialogDrag, TheDialogLoopCarriesADragFromPressToRelease) {
  std::vector<std::int16_t> placed;
  // The escape key arrives after the drag, so this handler records where the dialog ended up and
  // then closes the loop.
  add_entry(dialog_, kKeyHandler, routine([&](std::uint32_t, std::uint32_t, std::uint32_t) {
              placed = placement();
              return kEventClose;
            }));
  std::vector<bool> frozen;
  g_dialog_fakes.after_mouse_read = [&](unsigned) { frozen.push_back(rd32(kDialogFrozen) != 0); };
  // On the top strip; pressed; moved twice while held; released.
  g_dialog_fakes.mouse = {
      {150, 101}, {150, 101, 1, 1}, {170, 111, 1}, {190, 121, 1}, {190, 121, 0, 0, 1}};
  g_dialog_fakes.keys = {{kMenuEscapeKey}};
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(dialog_, 1u)),
            kEventClose);
  // The press was at (150, 101) and the last held position (190, 121), so the dialog moves by 40
  // and 20.
  EXPECT_EQ(placed, (std::vector<std::int16_t>{140, 120, 219, 179}));
  // The hook runs after a read but before that record is handled. The press in the second record
  // therefore shows as frozen from the third on, and the fifth still reads frozen although it
  // brings the release.
  EXPECT_EQ(frozen, (std::vector<bool>{false, false, true, true, true}));
  EXPECT_EQ(rd32(kDialogFrozen), 0u);
  EXPECT_EQ(std::count(g_dialog_fakes.log.begin(), g_dialog_fakes.log.end(), "hide"), 1);
  EXPECT_EQ(std::count(g_dialog_fakes.log.begin(), g_dialog_fakes.log.end(), "show"), 1);
}
