/*
 * Runs the game's redraw, invalidation and destroy routines on controls in guest memory and checks
 * frame pixels, dirty rows, flag words and the order of draws. The draw routines are host closures
 * that paint a flat colour and log it, so a pass made with redraw() can be judged by the log and
 * by comparing the frame with a computed background pattern. Several tests need a first pass
 * before the one they measure: it settles the rectangles of new child controls and clears the bits
 * set at creation. The log is shared, so it is cleared between such passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kWidth = 640;

// Neighbours differ by 7 across and 13 down, modulo 256, so an image restored a pixel or a row off
// does not match. Pixel 100,50 gives 1351, stored as 71; pixel 105,50 gives 1386, stored as 106.
std::uint8_t background(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
}

std::uint8_t pixel(std::int32_t x, std::int32_t y) {
  return rd8(VideoFixture::kFrame + static_cast<std::uint32_t>(y) * kWidth +
             static_cast<std::uint32_t>(x));
}

void fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t colour) {
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x)
      wr8(VideoFixture::kFrame + static_cast<std::uint32_t>(y) * kWidth +
              static_cast<std::uint32_t>(x),
          colour);
}

// Whether every pixel of the rectangle is the colour, or (colour -1) the
// background.
bool area_is(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int colour) {
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x)
      if (pixel(x, y) != (colour < 0 ? background(x, y) : colour)) return false;
  return true;
}

bool row_dirty(std::int32_t y) {
  return rds32(kDirtyEnd + 4 * static_cast<std::uint32_t>(y)) >
         rds32(kDirtyLow + 4 * static_cast<std::uint32_t>(y));
}

void clear_dirty_rows() {
  for (std::uint32_t y = 0; y < kFrameTableRows; ++y) {
    wr32(kDirtyLow + 4 * y, kEmptyLow);
    wr32(kDirtyEnd + 4 * y, kEmptyEnd);
  }
}

class ControlRedraw : public ControlTest {
 protected:
  void SetUp() override {
    // The base builds the machine and its frame first. The pattern then covers whatever that left
    // in the frame, and the dirty rows are emptied last so that marks found later come from the
    // test.
    ControlTest::SetUp();
    for (std::int32_t y = 0; y < 480; ++y)
      for (std::int32_t x = 0; x < 640; ++x)
        wr8(kFrame + static_cast<std::uint32_t>(y) * kWidth + static_cast<std::uint32_t>(x),
            background(x, y));
    clear_dirty_rows();
  }

  // A draw routine that fills its control's rectangle with `colour` and
  // logs "draw <colour>".
  std::uint32_t painter(std::uint8_t colour, std::int32_t answer = -1) {
    // The rectangle is read when the draw runs, so the same routine follows a control that has
    // moved. An answer of -1 lets the pass go on, while one such as 5 ends it. Each painter uses
    // up one of the fixture's eight routine slots until the test ends.
    return routine([colour, answer](std::uint32_t control, std::uint32_t, std::uint32_t) {
      const UiControl c(control);
      fill(c.left().get(), c.top().get(), c.right().get(), c.bottom().get(), colour);
      g_dialog_fakes.log.push_back("draw " + std::to_string(colour));
      return answer;
    });
  }

  std::uint32_t painted(std::uint32_t parent, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1, std::uint32_t draw, std::uint32_t keep = 0) {
    const std::uint32_t control = make_control(parent, x0, y0, x1, y1, keep);
    add_entry(control, kDrawHandler, draw);
    return control;
  }

  static std::vector<std::string>& log() { return g_dialog_fakes.log; }
};

}  // namespace

TEST_F(ControlRedraw, AKeepingControlIsSavedAndDrawnThenErasedBeforeAMove) {
  const std::uint32_t draw = painter(0xC0);
  const std::uint32_t control = painted(kScreenRoot, 100, 50, 119, 59, draw, 1);
  EXPECT_EQ(redraw(), -1);
  EXPECT_EQ(log(), std::vector<std::string>{"draw 192"});
  EXPECT_TRUE(area_is(100, 50, 119, 59, 0xC0));
  EXPECT_TRUE(row_dirty(50) && row_dirty(59) && !row_dirty(60));
  const SavedBackground saved(UiControl(control).background().get());
  ASSERT_NE(saved.address(), 0u);
  // Bounds are inclusive, so 100 to 119 by 50 to 59 is 20 by 10 pixels. The buffer's capacity is
  // 15 more than those 200.
  EXPECT_EQ(saved.width().get(), 20);
  EXPECT_EQ(saved.height().get(), 10);
  EXPECT_EQ(rd8(saved.pixels()), background(100, 50));
  EXPECT_EQ(saved.capacity().get(), 20u * 10 + 15);
  // The keep bit 0x100 outlives the pass; the redraw bit 4 set at creation does not, which is why
  // the next pass has nothing to draw.
  EXPECT_EQ(UiControl(control).flags().get(), 0x100u);

  // A pass with nothing asked of it draws nothing.
  log().clear();
  redraw();
  EXPECT_TRUE(log().empty());

  // Moved by 5 pixels with the old image erased first.
  wr16(UiControl(control).placement(), 105);
  // Both x words move by 5, so the width stays 20 and the saved buffer still fits.
  wr16(UiControl(control).placement() + 4, 124);
  UiControl(control).add_flags(kControlErase | kControlMoved | kControlRedraw);
  redraw();
  EXPECT_TRUE(area_is(100, 50, 104, 59, -1));
  EXPECT_TRUE(area_is(105, 50, 124, 59, 0xC0));
  EXPECT_EQ(UiControl(control).background().get(), saved.address());  // reused in place
  // The erase has to come before the new save. The old and new areas share columns 105 to 119, and
  // saving first would store the old image's 192 here instead of the background's 106.
  EXPECT_EQ(rd8(saved.pixels()), background(105, 50));

  // Destroying it paints back what lay under it.
  game_call<GameFn::destroy_control>(control, 0u);
  EXPECT_TRUE(area_is(95, 45, 130, 65, -1));
  EXPECT_TRUE(live_heap_blocks().size() == 1);  // the control itself
}

TEST_F(ControlRedraw, DestroyingAKeepingControlRedrawsWhatItsErasedAreaCut) {
  // A wide strip that keeps its background, behind a figure that stands
  // across it (the higher layer lies further back).
  const std::uint32_t strip = painted(kScreenRoot, 100, 50, 199, 59, painter(0xC0), 1);
  const std::uint32_t figure = painted(kScreenRoot, 140, 40, 160, 70, painter(0x55));
  // Both controls start at layer -101, one below the screen root's. Setting -110 and -120 makes
  // the strip draw first and the figure land on top.
  game_call<GameFn::control_set_layer>(strip, -110);
  game_call<GameFn::control_set_layer>(figure, -120);
  redraw();
  ASSERT_TRUE(area_is(140, 40, 160, 70, 0x55));
  ASSERT_TRUE(area_is(100, 50, 139, 59, 0xC0));

  log().clear();
  game_call<GameFn::destroy_control>(strip, 0u);
  redraw();
  // Painting back columns 100 to 199 also wipes rows 50 to 59 of the figure, so the destroy must
  // flag the figure for redrawing. 85 is its colour, 0x55.
  EXPECT_EQ(log(), std::vector<std::string>{"draw 85"});
  EXPECT_TRUE(area_is(100, 50, 139, 59, -1));
  EXPECT_TRUE(area_is(161, 50, 199, 59, -1));
  EXPECT_TRUE(area_is(140, 40, 160, 70, 0x55));
}

TEST_F(ControlRedraw, ThinAndTinyControlsAreNotDrawnNorKeptButTheirFlagsClear) {
  struct Case {
    std::int32_t x1, y1;
    bool drawn, kept;
  };
  // With the corner at 10,10 and inclusive bounds, 10,10 is a single pixel and gets neither buffer
  // nor draw. 10,20 is one column of 11 pixels, kept but not drawn, and 11,11 is two by two, kept
  // and drawn. A buffer thus needs one side longer than a pixel, a draw needs both.
  for (const Case& c :
       {Case{10, 10, false, false}, Case{10, 20, false, true}, Case{20, 10, false, true},
        Case{11, 10, false, true}, Case{11, 11, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1);
    log().clear();
    const std::uint32_t control = painted(kScreenRoot, 10, 10, c.x1, c.y1, painter(1), 1);
    redraw();
    EXPECT_EQ(log().size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(UiControl(control).background().get() != 0, c.kept);
    EXPECT_EQ(UiControl(control).flags().get(), 0x100u);
    game_call<GameFn::destroy_control>(control, 0u);
    g_dialog_fakes = {};
  }
}

TEST_F(ControlRedraw, ADrawWithoutADrawRoutineMarksNothing) {
  const std::uint32_t control = make_control(kScreenRoot, 0, 100, 50, 120);
  add_entry(control, kDrawHandler, 0);         // an entry without a routine
  make_control(kScreenRoot, 0, 200, 50, 220);  // no entries at all
  redraw();
  for (const std::int32_t y : {100, 120, 200, 220}) EXPECT_FALSE(row_dirty(y)) << y;
}

TEST_F(ControlRedraw, AnOpaqueDialogKeepsWhatLiesWhollyInsideItFromBeingRedrawn) {
  const std::uint32_t inside = painted(kScreenRoot, 20, 20, 40, 40, painter(1));
  const std::uint32_t partly = painted(kScreenRoot, 90, 20, 140, 40, painter(2));
  const std::uint32_t dialog = painted(kScreenRoot, 10, 10, 100, 100, painter(3));
  game_call<GameFn::control_set_layer>(dialog, -2000);
  UiControl(dialog).add_flags(kDialogRootFlags);
  redraw();
  log().clear();
  for (const std::uint32_t control : {inside, partly, dialog})
    UiControl(control).add_flags(kControlRedraw);
  redraw();
  // Control 1, at 20 to 40, lies within the dialog's 10 to 100 and is skipped although flagged.
  // Control 2 reaches column 140, so it is drawn for the part that shows. The dialog has the
  // lowest layer and comes last.
  EXPECT_EQ(log(), (std::vector<std::string>{"draw 2", "draw 3"}));
}

TEST_F(ControlRedraw, InvalidationFromAnOpaqueControlReachesBehindOnlyWhenAsked) {
  const std::uint32_t behind = painted(kScreenRoot, 20, 20, 40, 40, painter(1));
  const std::uint32_t opaque = painted(kScreenRoot, 10, 10, 100, 100, painter(3));
  game_call<GameFn::control_set_layer>(opaque, -2000);
  UiControl(opaque).add_flags(kControlOpaque);
  redraw();
  GuestFrame rect(8);
  // Four little-endian 16-bit words: left 10, top 10, right 100, bottom 100, which is the opaque
  // control's own area.
  poke_bytes(rect.address(), {10, 0, 10, 0, 100, 0, 100, 0});
  for (const std::int32_t include_behind : {0, 1}) {
    UiControl(behind).flags().set(0);
    game_call<GameFn::invalidate_control>(opaque, 4u, rect.address(), include_behind);
    EXPECT_EQ(UiControl(behind).flags().get(), include_behind != 0 ? 4u : 0u);
  }
  // With the erase bit the opaque control reaches behind it all the same.
  UiControl(behind).flags().set(0);
  // 0xC joins the redraw bit 4 and the erase bit 8. Erasing uncovers what was hidden, so the
  // control behind needs a redraw, but it receives 4 alone and not the erase bit.
  game_call<GameFn::invalidate_control>(opaque, 0xCu, rect.address(), 0);
  EXPECT_EQ(UiControl(behind).flags().get(), 4u);
}

TEST_F(ControlRedraw, TheLayerGuardLetsInvalidationThroughOnlyToTheFront) {
  struct Case {
    std::uint32_t from_guard, to_guard;
    std::int32_t to_layer;
    bool reached;
  };
  const std::uint32_t from = painted(kScreenRoot, 0, 0, 50, 50, painter(1));
  const std::uint32_t to = painted(kScreenRoot, 0, 0, 50, 50, painter(2));
  GuestFrame rect(8);
  poke_bytes(rect.address(), {0, 0, 0, 0, 50, 0, 50, 0});
  // Bit 0x400 is the guard, and the source stays at layer -101. With no guard, -200 and 200 are
  // both reached. With one side guarded, targets at -200 pass, as does one at the equal layer
  // -101, but 200 does not. With both guarded, even -200 is refused.
  for (const Case& c :
       {Case{0, 0, -200, true}, Case{0, 0, 200, true}, Case{0x400, 0, -200, true},
        Case{0x400, 0, -101, true}, Case{0x400, 0, 200, false}, Case{0, 0x400, -200, true},
        Case{0, 0x400, 200, false}, Case{0x400, 0x400, -200, false}}) {
    SCOPED_TRACE(::testing::Message() << c.from_guard << " " << c.to_guard << " " << c.to_layer);
    UiControl(from).flags().set(c.from_guard);
    UiControl(to).flags().set(c.to_guard);
    UiControl(to).layer().set(c.to_layer);
    game_call<GameFn::invalidate_control>(from, 2u, rect.address(), 0);
    EXPECT_EQ((UiControl(to).flags().get() & 2) != 0, c.reached);
  }
}

TEST_F(ControlRedraw, FreeingTheBuffersMarksOnlyTheControlsThatHadOne) {
  const std::uint32_t keeper = painted(kScreenRoot, 0, 0, 50, 50, painter(1), 1);
  const std::uint32_t plain = painted(kScreenRoot, 60, 0, 90, 50, painter(2));
  redraw();
  const std::uint32_t buffer = UiControl(keeper).background().get();
  game_call<GameFn::free_control_buffers>();
  EXPECT_EQ(UiControl(keeper).background().get(), 0u);
  // The same word a keeping control has when just created, so the keeper is back in its state
  // before a first draw. The plain control lost no buffer and stays at 0.
  EXPECT_EQ(UiControl(keeper).flags().get(), 0x114u);
  EXPECT_EQ(UiControl(plain).flags().get(), 0u);
  EXPECT_EQ(g_shell_fakes.releases.back(), buffer);
  EXPECT_TRUE(area_is(0, 0, 50, 50, 1));  // not painted back
}

TEST_F(ControlRedraw, ADrawAnsweringAResultEndsThePassAndTheRestWait) {
  const std::uint32_t first = painted(kScreenRoot, 0, 0, 50, 50, painter(1, 5));
  const std::uint32_t second = painted(kScreenRoot, 60, 0, 90, 50, painter(2));
  game_call<GameFn::control_set_layer>(second, -150);
  EXPECT_EQ(redraw(), 5);
  EXPECT_EQ(log(), std::vector<std::string>{"draw 1"});
  EXPECT_EQ(UiControl(second).flags().get() & 4, 4u);
  // The control that gave the answer keeps its redraw bit as well, so ending the pass leaves both
  // controls pending.
  EXPECT_EQ(UiControl(first).flags().get() & 4, 4u);
}

TEST_F(ControlRedraw, SavedBackgroundsArePaintedOnlyOntoTheFrame) {
  const std::uint32_t saved = kControlTestData;
  const std::uint32_t rect = kControlTestData + 0x2000;
  struct Case {
    std::int16_t x, y, width, height;
  };
  for (const Case& c :
       {Case{-5, 470, 20, 20}, Case{630, -3, 20, 8}, Case{10, 10, -4, 5}, Case{10, 10, 5, -4}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    // Takes 482 rows, from one above the frame to one below it, so that a write straying past
    // either edge shows up. Row y therefore starts at (y + 1) * 640 in the copy.
    const std::vector<std::uint8_t> before_frame = peek_bytes(kFrame - 640, 640 * 482);
    const std::vector<std::uint8_t> stray = peek_bytes(rd32(0x550350 + 4 * 480), 640 * 4);
    poke_bytes(saved, {0, 0, 0, 0});
    wr16(saved + 4, static_cast<std::uint16_t>(c.x));
    wr16(saved + 6, static_cast<std::uint16_t>(c.y));
    wr16(saved + 8, static_cast<std::uint16_t>(c.width));
    wr16(saved + 10, static_cast<std::uint16_t>(c.height));
    poke_bytes(saved + 12, std::vector<std::uint8_t>(400, 0xEE));
    // The words are -32768 and 32767, so this rectangle cuts nothing off and the clipping seen
    // below is that of the frame's edges.
    poke_bytes(rect, {0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x7F});  // everything
    game_call<GameFn::paint_saved_background>(saved, rect);
    const std::vector<std::uint8_t> after = peek_bytes(kFrame - 640, 640 * 482);
    for (std::int32_t y = -1; y <= 480; ++y)
      for (std::int32_t x = 0; x < 640; ++x) {
        // For -5,470 at 20 by 20 this leaves columns 0 to 14 and rows 470 to 479, 150 pixels. A
        // negative width or height leaves none, and the frame must then stay as it was.
        const bool inside = c.width > 0 && c.height > 0 && x >= c.x && x < c.x + c.width &&
                            y >= c.y && y < c.y + c.height && y >= 0 && y < 480;
        const std::size_t at = static_cast<std::size_t>((y + 1) * 640 + x);
        if (inside ? after[at] != 0xEE : after[at] != before_frame[at])
          FAIL() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(peek_bytes(rd32(0x550350 + 4 * 480), 640 * 4), stray);
    // Blanks the frame so that the 0xEE painted here cannot pass for painting done by the next
    // case.
    fill(0, 0, 639, 479, 0);
  }
}

TEST_F(ControlRedraw, ADrawThatRebuildsItsSiblingsTouchesNoReleasedBlock) {
  const std::uint32_t parent = make_control(kScreenRoot, 0, 0, 300, 300);
  std::uint32_t doomed = 0;
  std::uint32_t rebuilt = 0;
  std::uint32_t self_destroyed = 0;
  const std::uint32_t late = painter(9);
  const std::uint32_t doomed_draw = painter(2);
  // Captures by reference because `doomed` gets its address only after this routine is bound. The
  // bodies stay registered until TearDown, when these locals are gone, so no draw may run once the
  // test body has ended.
  const std::uint32_t rebuild = routine([&](std::uint32_t, std::uint32_t, std::uint32_t) {
    log().push_back("rebuild");
    game_call<GameFn::destroy_control>(doomed, 0u);
    // Destroying with 0 leaves the control's own block allocated, so it is released separately.
    // From here on the running pass must not use an address of this control that it picked up
    // earlier.
    game_call<GameFn::mem_release>(doomed);
    rebuilt = make_control(parent, 100, 100, 120, 120);
    add_entry(rebuilt, kDrawHandler, late);
    return -1;
  });
  const std::uint32_t vanish = routine([&](std::uint32_t control, std::uint32_t, std::uint32_t) {
    log().push_back("vanish");
    game_call<GameFn::destroy_control>(control, 0u);
    game_call<GameFn::mem_release>(control);
    return -1;
  });
  painted(parent, 0, 0, 20, 20, rebuild);
  self_destroyed = painted(parent, 30, 0, 50, 20, vanish);
  doomed = painted(parent, 60, 0, 80, 20, doomed_draw);
  const std::uint32_t last = painted(parent, 90, 0, 110, 20, painter(4));
  redraw();
  // Released blocks hold a fill pattern, so one differing byte betrays a late write. The check
  // also relies on the heap not handing the doomed block out again when the rebuilt control is
  // allocated just after its release.
  for (const std::uint32_t released : {doomed, self_destroyed})
    EXPECT_EQ(peek_bytes(released, UiControl::kBytes),
              std::vector<std::uint8_t>(UiControl::kBytes, kReleasedBlockPattern));
  EXPECT_EQ(std::count(log().begin(), log().end(), "draw 2"), 0);
  EXPECT_EQ(std::count(log().begin(), log().end(), "draw 4"), 1);
  EXPECT_EQ(std::count(log().begin(), log().end(), "vanish"), 1);
  // Whatever this pass left undrawn, the next draws.
  redraw();
  // The log is not cleared between the passes, so this counts both: the rebuilt control is drawn
  // once in total, whichever pass reaches it.
  EXPECT_EQ(std::count(log().begin(), log().end(), "draw 9"), 1);
  EXPECT_EQ(UiControl(last).flags().get(), 0u);
}
