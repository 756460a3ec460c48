#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/interface/list_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The test font's glyphs are 6 pixels wide; the style's tiles and borders
// are 8 pixels.
class ListDialogTest : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    record_panel_contents();
  }
  static std::uint32_t open(std::int32_t x, std::int32_t y, const std::string& text) {
    poke_text(kTextDialogText, text);
    const std::uint32_t dialog =
        game_call<GameFn::mem_alloc_2>(ListDialog::kListDialogBytes, 0u, 0u);
    EXPECT_EQ(game_call<GameFn::open_list_dialog>(dialog, x, y, kTextDialogText, kTextDialogLabels),
              dialog);
    return dialog;
  }
  static void close(std::uint32_t dialog) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_list_dialog>(dialog, 0u));
  }
  // The text area (the newest child) and the empty box before it.
  static std::uint32_t text_area(std::uint32_t dialog) { return children_of(dialog).back(); }
};

TEST_F(ListDialogTest, TheTextAndTheButtonRowSizeThePanel) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> labels;
    TextExtent content;
    std::int32_t button_width;
  } cases[] = {
      // 16 + 16 + 16 = 48 is below 78: the top margin becomes 26, the text
      // 38 high, 58 with the button row; the label widens it to 43.
      {"one line", "AB", {"A"}, {43, 58}, 43},
      // Labels of 18 and 30: 2 x 67 = 134 fits in 198, 99 each.
      {"sharing", std::string(33, 'A'), {"AAA", "AAAAA"}, {198, 58}, 99},
      // Labels of 30 under a 48-pixel text: the text becomes 134 wide.
      {"widening", std::string(8, 'A'), {"AAAAA", "AAAAA"}, {134, 58}, 67},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_labels(c.labels);
    const std::uint32_t dialog = open(10, 10, c.text);
    const ListDialog list(dialog);
    EXPECT_EQ(panel_content_.width, c.content.width);
    EXPECT_EQ(panel_content_.height, c.content.height);
    EXPECT_EQ(list.top_margin().get(), 26);
    EXPECT_EQ(list.bottom_margin().get(), 16);
    EXPECT_EQ(list.left_margin().get(), 29);
    EXPECT_EQ(list.right_margin().get(), 8);
    EXPECT_EQ(list.line_gap().get(), 8);
    // 58 + 26 + 16 = 100, a 104-pixel panel; the box 31 by 58 at its left.
    const std::vector<std::uint32_t> children = children_of(dialog);
    ASSERT_GE(children.size(), 2u);
    const std::uint32_t box = children[children.size() - 2];
    EXPECT_EQ(placement_of(box), (std::vector<std::int16_t>{-25, 33, 5, 90}));
    EXPECT_EQ(UiControl(box).handler_count().get(), 0);
    EXPECT_EQ(list.limit_left().get(), -24);
    expect_button_row(text_area(dialog), c.labels.size(), c.button_width);
    close(dialog);
  }
}

TEST_F(ListDialogTest, ADialogPastTheRightEdgeMovesLeftAndOneLeftOfTheScreenStays) {
  // Three labels of 78: 3 x 115 = 345 wide, a 384-pixel panel, 400 with
  // the borders; 120 high.
  set_labels({std::string(13, 'A'), std::string(13, 'A'), std::string(13, 'A')});
  const struct {
    std::int32_t x, y;
    std::vector<std::int16_t> placed;
  } cases[] = {
      {320, 200, {240, 200, 639, 319}},
      {-30, 200, {-30, 200, 369, 319}},
      {100, 400, {100, 360, 499, 479}},
  };
  for (const auto& c : cases) {
    const std::uint32_t dialog = open(c.x, c.y, "AB");
    EXPECT_EQ(placement_of(dialog), c.placed);
    close(dialog);
  }
}

TEST_F(ListDialogTest, ThePressedButtonsIndexEndsTheLoopWhereverItIsReleased) {
  set_labels({"AAA", "AAAAA"});
  // At (10, 10) the text area starts at (18, 18); the buttons span rows
  // 101..122, the second columns 146..245.
  const std::uint32_t controls = control_count();
  const struct {
    const char* what;
    std::vector<ScriptedMouse> mouse;
    std::int32_t result;
  } cases[] = {
      {"released outside", {{5, 5}, {200, 110}, {200, 110, 1, 1}, {5, 5, 0, 0, 1}}, 1},
      {"a click on the first", {{5, 5}, {60, 110}, {60, 110, 1, 1}, {60, 110, 0, 0, 1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dialog_fakes.mouse.assign(c.mouse.begin(), c.mouse.end());
    g_dialog_fakes.mouse_reads = 0;
    wr32(kGameClock, 900);
    const std::uint32_t dialog = open(10, 10, std::string(33, 'A'));
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(dialog, 6u)), c.result);
    close(dialog);
    EXPECT_TRUE(g_dialog_fakes.mouse.empty());
    EXPECT_EQ(rd32(kGameClock), 900u);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
    EXPECT_EQ(control_count(), controls);
  }
}

TEST_F(ListDialogTest, ADialogWithoutLabelsHasNoButtons) {
  set_labels({});
  const std::size_t live = live_heap_blocks().size();
  const std::uint32_t dialog = open(10, 10, std::string(8, 'A'));
  EXPECT_EQ(panel_content_.width, 48);
  EXPECT_TRUE(children_of(text_area(dialog)).empty());
  close(dialog);
  EXPECT_EQ(live_heap_blocks().size(), live);
}

TEST_F(ListDialogTest, AControlThatCannotBeAllocatedEndsTheGame) {
  // The 56-byte blocks are the root's four strips, the empty box, the text
  // area and the buttons in turn.
  set_labels({"A", "B"});
  for (const int nth : {5, 6, 8}) expect_out_of_memory_end(UiControl::kBytes, nth, [] { open(10, 10, "AB"); });
}

}  // namespace
