/*
 * Tests the popup menu dialog through the game's own functions, from opening through the modal
 * loop to closing. The fixture writes a frame style, three texts and an entry table to guest
 * memory. A test then either opens the menu and inspects its controls, or runs the whole sequence
 * of allocate, open, run, close and release. Input comes from scripted mouse and key queues in the
 * shared dialog fakes, whose read hook lets a test look at the picture between passes. Closing
 * must bring back what opening changed: clock, cursor stack, control count, pixels and heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/control_tree.h"
#include "game/interface/menu_dialog.h"
#include "game/interface/modal_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// An entry takes 8 bytes, a text address and then a value, so the three entries fill 24 bytes and
// end well below the texts, which start 0x100 bytes further on.
constexpr std::uint32_t kMenuTestEntries = kControlTestData + 0x30000;
constexpr std::uint32_t kMenuTestTexts = kMenuTestEntries + 0x100;

// Three entries "AB", "ABCDE" and "A" (12, 30 and 6 pixels wide) with the
// values 5, 6 and 7, in a style of 8-pixel tiles and borders: an inner
// area of 40 x 64, a panel of 56 x 80, rows 20 pixels apart from 10 below
// the panel's top, 41 pixels wide from its eighth column.
class MenuDialog : public DialogTest {
 protected:
  static constexpr std::int32_t kOuterWidth = 56, kOuterHeight = 80;
  static constexpr std::int32_t kFirstRow = 10, kRowPitch = 20;

  void SetUp() override {
    DialogTest::SetUp();
    poke_square_style(kMenuFrameStyle, 8);
    const char* texts[] = {"AB", "ABCDE", "A"};
    // The texts sit in 16-byte slots, enough for the longest, which takes 6 bytes with its
    // terminator. For i = 2 the entry points at kMenuTestTexts + 32 and has the value 7.
    for (std::uint32_t i = 0; i < 3; ++i) {
      poke_text(kMenuTestTexts + 16 * i, texts[i]);
      wr32(kMenuTestEntries + 8 * i, kMenuTestTexts + 16 * i);
      wr32(kMenuTestEntries + 8 * i + 4, 5 + i);
    }
  }

  // Opens a menu without running its loop. Opening returns the address it was given, which the
  // tests keep for close.
  static std::uint32_t open(std::int32_t x, std::int32_t y) {
    const std::uint32_t menu = new_dialog(UiMenuDialog::kMenuBytes);
    EXPECT_EQ(game_call<GameFn::open_menu_dialog>(menu, x, y, kMenuTestEntries, 3), menu);
    return menu;
  }
  // Closing takes the menu apart and hands back the address of its block, which is then released.
  // A menu left open would keep its cursor shape pushed and its blocks on the heap.
  static void close(std::uint32_t menu) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_menu_dialog>(menu));
  }

  // The game screens' four steps.
  static std::int32_t run_menu(std::int32_t x, std::int32_t y) {
    // The loop needs a complete menu, so the result is fetched before the close and returned after
    // the release. A chosen row gives its entry's value, a cancel gives kEventClose.
    const std::uint32_t menu = game_call<GameFn::mem_alloc_2>(UiMenuDialog::kMenuBytes, 0u, 0u);
    game_call<GameFn::open_menu_dialog>(menu, x, y, kMenuTestEntries, 3);
    const auto result = static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(menu, 1u));
    game_call<GameFn::mem_release>(game_call<GameFn::close_menu_dialog>(menu));
    return result;
  }

  // The kinds, values and routines of a control's entries.
  static std::vector<std::vector<std::uint32_t>> entries_of(std::uint32_t control) {
    std::vector<std::vector<std::uint32_t>> entries;
    const UiControl c(control);
    // Walks the handler table in its stored order, so comparing the result checks the order of the
    // entries as well as their content.
    for (std::int32_t i = 0; i < c.handler_count().get(); ++i) {
      const UiHandler e(c.handlers().get() + UiHandler::kBytes * i);
      entries.push_back({e.kind().get(), e.caller_value().get(), e.routine().get()});
    }
    return entries;
  }
};

std::uint32_t menu_routine(GameFn fn) { return guest_address_of(fn); }

}  // namespace

TEST_F(MenuDialog, OpeningBuildsThePanelTheRowsAndTheOutsidePressControl) {
  // Opening saves the clock and closing writes it back: 500 is set here, 900 while the menu is
  // open, and 500 must be there again after the close.
  wr32(kGameClock, 500);
  const std::uint32_t controls = control_count();
  const std::uint32_t font_before = TextState::font.get();
  const std::uint32_t menu = open(50, 60);
  const UiMenuDialog dialog(menu);
  EXPECT_EQ(placement_of(menu),
            (std::vector<std::int16_t>{50, 60, 50 + kOuterWidth - 1, 60 + kOuterHeight - 1}));
  EXPECT_EQ(std::vector<std::int32_t>({dialog.left_margin().get(), dialog.right_margin().get(),
                                       dialog.top_margin().get(), dialog.bottom_margin().get()}),
            (std::vector<std::int32_t>{2, 2, 4, 4}));
  EXPECT_EQ(dialog.style().get(), kMenuFrameStyle);
  EXPECT_EQ(dialog.flags().get() & kControlRedrawMoved, kControlRedrawMoved);
  EXPECT_EQ(entries_of(menu), (std::vector<std::vector<std::uint32_t>>{
                                  {kDrawHandler, 0, menu_routine(GameFn::draw_dialog_frame)},
                                  {kKeyHandler, 0, menu_routine(GameFn::menu_cancel)}}));
  EXPECT_EQ(dialog.entry_count().get(), 3);
  // The menu keeps its own copy of the entry table, but the copied bytes still hold the caller's
  // text addresses. The texts must therefore stay in place as long as the menu is open.
  EXPECT_NE(dialog.entries().get(), kMenuTestEntries);
  EXPECT_EQ(peek_bytes(dialog.entries().get(), 24), peek_bytes(kMenuTestEntries, 24));

  // Four border strips, the outside-press control, then the rows.
  const std::vector<std::uint32_t> children = children_of(menu);
  ASSERT_EQ(children.size(), 8u);
  const std::uint32_t outside = children[4];
  EXPECT_EQ(dialog.outside_press().get(), outside);
  // Children are placed relative to the panel. With the panel at (50, 60) this control reaches
  // from x -590 to 690 and from y -420 to 540, so it covers the whole screen, rows included. Its
  // layer has to keep it behind the rows, or a press on a row would cancel instead of choosing.
  EXPECT_EQ(placement_of(outside), (std::vector<std::int16_t>{-640, -480, 640, 480}));
  EXPECT_EQ(UiControl(outside).layer().get(), kMenuOutsideLayer);
  EXPECT_EQ(entries_of(outside), (std::vector<std::vector<std::uint32_t>>{
                                     {kMouseEventHandler, 0, menu_routine(GameFn::menu_cancel)}}));
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t row = children[5 + i];
    // Rows are 20 high and 20 apart, so they touch without a gap: their tops are 10, 30 and 50,
    // and the last one ends at 69. The value of an entry goes to the press handler, its text
    // address to the handlers that draw.
    const std::int16_t top = static_cast<std::int16_t>(kFirstRow + kRowPitch * i);
    EXPECT_EQ(placement_of(row),
              (std::vector<std::int16_t>{8, top, 48, static_cast<std::int16_t>(top + 19)}));
    const std::uint32_t text = kMenuTestTexts + 16 * i, draw = menu_routine(GameFn::menu_item_draw);
    EXPECT_EQ(entries_of(row),
              (std::vector<std::vector<std::uint32_t>>{
                  {kEnterHandler, text, draw},
                  {kLeaveHandler, text, draw},
                  {kMouseEventHandler, 5 + i, menu_routine(GameFn::menu_item_choose)},
                  {kDrawHandler, text, draw}}));
  }
  // A pointer position of -1 lies on no row, so a pointer that already rests on one counts as
  // arriving there at the next read.
  EXPECT_EQ(MouseInput(kCurrentMouseInput).x().get(), -1);
  EXPECT_EQ(MouseInput(kCurrentMouseInput).y().get(), -1);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
  // The panel is sized from its texts, and the caller's font must still be selected afterwards.
  EXPECT_EQ(TextState::font.get(), font_before);

  wr32(kGameClock, 900);
  close(menu);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(rd32(kGameClock), 500u);
  // The control count and the empty heap together show that strips, rows, outside-press control
  // and entry copy went away with the menu.
  EXPECT_EQ(control_count(), controls);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(MenuDialog, APanelPastTheRightOrBottomEdgeMovesBackOntoTheScreen) {
  const struct {
    // The limits are 640 - 56 = 584 and 480 - 80 = 400. At 584 the right edge falls on column 639
    // and nothing moves, while 600 comes back to 584. Negative positions are kept, so a menu may
    // hang over the left or top edge.
    std::int32_t x, y, placed_x, placed_y;
  } cases[] = {{600, 60, 640 - kOuterWidth, 60},
               {-20, 60, -20, 60},
               {50, 450, 50, 480 - kOuterHeight},
               {584, 400, 584, 400},
               {583, 399, 583, 399},
               {50, -7, 50, -7}};
  for (const auto& c : cases) {
    const std::uint32_t menu = open(c.x, c.y);
    EXPECT_EQ(placement_of(menu),
              (std::vector<std::int16_t>{static_cast<std::int16_t>(c.placed_x),
                                         static_cast<std::int16_t>(c.placed_y),
                                         static_cast<std::int16_t>(c.placed_x + kOuterWidth - 1),
                                         static_cast<std::int16_t>(c.placed_y + kOuterHeight - 1)}))
        << c.x << "," << c.y;
    close(menu);
  }
}

TEST_F(MenuDialog, PressesAndKeysEndTheMenuWithARowsValueOrACancel) {
  // The panel at (50, 60): rows at y 70, 90 and 110, x 58 to 98.
  // The first mouse record is the one the loop reads before its first pass
  // (the menu's loop then forgets the pointer); one more is read each pass.
  const std::uint32_t controls = control_count();
  // The third row ends at y 129, so 130 is just below the rows and 69 just above them, both still
  // on the panel with its y 60 to 139. Escape cancels even with the pointer on a row, while Enter
  // acts as a click at the pointer.
  const struct {
    const char* what;
    // A record gives x, y, the buttons held, the presses and the releases. Choosing a row takes a
    // press and its release, but a press off the rows cancels at once, which is why those scripts
    // stop at the press.
    std::vector<ScriptedMouse> mouse;
    std::vector<ScriptedKey> keys;
    std::int32_t result;
  } cases[] = {
      {"a click on the second row", {{70, 95}, {70, 95, 1, 1}, {70, 95, 0, 0, 1}}, {}, 6},
      {"press, hold, release",
       {{70, 95}, {70, 95, 1, 1}, {70, 95, 1}, {70, 95, 1}, {70, 96, 0, 0, 1}},
       {},
       6},
      {"Escape", {{70, 75}, {70, 75}}, {{kMenuEscapeKey}}, kEventClose},
      {"Enter over the third row", {{70, 115}, {70, 115}}, {{kEnterKey}}, 7},
      {"Enter outside", {{5, 5}, {5, 5}}, {{kEnterKey}}, kEventClose},
      {"another key, then Enter over the first row", {{70, 75}, {70, 75}}, {{'x'}, {kEnterKey}}, 5},
      {"a press on the border", {{53, 63}, {53, 63, 1, 1}}, {}, kEventClose},
      {"above the first row", {{70, 69}, {70, 69, 1, 1}}, {}, kEventClose},
      {"below the last row", {{70, 130}, {70, 130, 1, 1}}, {}, kEventClose},
      {"outside the panel", {{300, 300}, {300, 300, 1, 1}}, {}, kEventClose},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dialog_fakes.mouse.assign(c.mouse.begin(), c.mouse.end());
    g_dialog_fakes.keys.assign(c.keys.begin(), c.keys.end());
    g_dialog_fakes.mouse_reads = 0;
    wr32(kGameClock, 700);
    EXPECT_EQ(run_menu(50, 60), c.result);
    // An empty queue shows that the loop read up to the last record and did not end on an earlier
    // one. The release that completes a click must be used up too, or the screen behind the menu
    // could take it for its own.
    EXPECT_TRUE(g_dialog_fakes.mouse.empty());
    EXPECT_EQ(MouseInput(kCurrentMouseInput).left_releases().get(), 0);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
    EXPECT_EQ(rd32(kGameClock), 700u);
    EXPECT_EQ(control_count(), controls);
  }
}

TEST_F(MenuDialog, TheRowUnderThePointerIsHighlightedRightAfterOpening) {
  // The highlight font is one row taller than the text font.
  std::vector<std::uint8_t> second_rows;
  // Read before the first pass, in the first pass (which highlights), in the
  // second.
  g_dialog_fakes.mouse = {{70, 95}, {70, 95}};
  // The key 0 does not close the menu, so a second pass follows, and Escape ends it there.
  g_dialog_fakes.keys = {{0}, {kMenuEscapeKey}};
  // A pass draws before it reads the mouse. The first pass highlights the row after its own read,
  // which is number 2, so the highlight is in the frame by read 3.
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    if (reads != 3) return;
    for (const std::int32_t top : {70, 90, 110})
      second_rows.push_back(rd8(kFrame + static_cast<std::uint32_t>(top + 1) * 640 + 62));
  };
  clear_frame();
  EXPECT_EQ(run_menu(50, 60), kEventClose);
  // The pointer at y 95 is in the second row, y 90 to 109. Only the middle sample, one line below
  // that row's top, therefore has the text colour.
  EXPECT_EQ(second_rows,
            (std::vector<std::uint8_t>{kDialogPanelColour, kTextColour, kDialogPanelColour}));
}

TEST_F(MenuDialog, AChosenEntryLeavesTheSceneAsItWas) {
  for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
    for (std::uint32_t x = 0; x < VideoFixture::kWidth; ++x)
      wr8(kFrame + y * VideoFixture::kWidth + x, static_cast<std::uint8_t>((x * 7) ^ y));
  // Marking the whole screen dirty and flushing puts the scene into video memory too, so that both
  // it and the frame can be compared with this copy later.
  const std::vector<std::uint8_t> scene = peek_bytes(kFrame, 640 * 480);
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  game_call_named_entry<GameFn::N_hr_flush>();

  std::vector<std::uint8_t> panel_shown;
  g_dialog_fakes.mouse = {{200, 150}, {70, 115}, {70, 115, 1, 1}, {70, 115, 0, 0, 1}};
  // By the second read the first pass has flushed its drawing, so video row 100, within the
  // panel's y 60 to 139, shows the menu.
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    if (reads == 2) panel_shown = VideoFixture::video_row(100);
  };
  EXPECT_EQ(run_menu(50, 60), 7);
  ASSERT_FALSE(panel_shown.empty());
  EXPECT_EQ(panel_shown[60], kDialogPanelColour);  // inside, left of the rows' text
  // The frame has to be whole again once the menu is closed. Video memory is compared after one
  // more flush, which carries the restored pixels over.
  EXPECT_EQ(peek_bytes(kFrame, 640 * 480), scene);
  game_call_named_entry<GameFn::N_hr_flush>();
  EXPECT_EQ(VideoFixture::video_bytes(0, 640 * 480), scene);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(MenuDialog, AMenuOverTheScreensLeftEdgeIsDrawnAndTakenAwayInsideTheFrame) {
  // 251 does not divide 640, so a pixel differs from the ones directly above and below it, and a
  // row restored one line off would show.
  for (std::uint32_t i = 0; i < 640 * 480; ++i) wr8(kFrame + i, static_cast<std::uint8_t>(i % 251));
  const std::vector<std::uint8_t> scene = peek_bytes(kFrame, 640 * 480);
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  game_call_named_entry<GameFn::N_hr_flush>();
  // The frame's neighbours in guest memory stay as they were.
  const std::vector<std::uint8_t> before = peek_bytes(kFrame - 4096, 4096);
  const std::vector<std::uint8_t> after = peek_bytes(kFrame + 640 * 480, 4096);
  std::vector<std::uint8_t> shown;
  g_dialog_fakes.mouse = {{300, 300}, {300, 300}};
  g_dialog_fakes.keys = {{0}, {kMenuEscapeKey}};
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    if (reads == 2) shown = VideoFixture::video_row(0);
  };
  // Tiles start at x -20, -12, -4 and 4. The first four screen columns are therefore the end of
  // the third tile, and the capital letter at column 4 opens the fourth.
  EXPECT_EQ(run_menu(-20, 0), kEventClose);
  ASSERT_FALSE(shown.empty());
  // The panel spans x -20 to 35: its top edge from the second tile on.
  EXPECT_EQ(std::string(shown.begin(), shown.begin() + 6), "ttttTt");
  // Column 36 is -20 + 56, the first one right of the panel, and still shows the scene.
  EXPECT_EQ(shown[36], scene[36]);
  EXPECT_EQ(peek_bytes(kFrame, 640 * 480), scene);
  // Without clipping, the part of the panel left of x 0 would in row 0 write to the 20 bytes in
  // front of the frame.
  EXPECT_EQ(peek_bytes(kFrame - 4096, 4096), before);
  EXPECT_EQ(peek_bytes(kFrame + 640 * 480, 4096), after);
  game_call_named_entry<GameFn::N_hr_flush>();
  EXPECT_EQ(VideoFixture::video_bytes(0, 640 * 480), scene);
}

TEST_F(MenuDialog, AControlOrCopyThatCannotBeAllocatedEndsTheGame) {
  // The 56-byte blocks are the four strips, the outside-press control and
  // the rows in turn; the entry copy is 24 bytes.
  const struct {
    const char* what;
    std::uint32_t size;
    // Counts the allocations of the given size from 1: strips 1 to 4, the outside-press control 5
    // and the rows 6 to 8, so 7 is the second row.
    int nth;
  } cases[] = {{"the entry copy", 24, 1},
               {"a border strip", UiControl::kBytes, 3},
               {"the outside-press control", UiControl::kBytes, 5},
               {"the second row", UiControl::kBytes, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t menu = new_dialog(UiMenuDialog::kMenuBytes);
    const std::int32_t entries = UiControl(kScreenRoot).handler_count().get();
    expect_out_of_memory_end(c.size, c.nth, [menu] {
      game_call<GameFn::open_menu_dialog>(menu, 50, 60, kMenuTestEntries, 3);
    });
    // Whichever allocation fails, the root's handler table must have as many entries as before.
    EXPECT_EQ(UiControl(kScreenRoot).handler_count().get(), entries);
  }
}
