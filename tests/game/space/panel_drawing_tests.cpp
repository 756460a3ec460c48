// The draw operations of the panel elements into the real frame with the
// screen layer's real primitives and text, each checked on a small golden
// region, for pixels nowhere else, and for the rows it marks dirty; then the
// walk over a panel's list.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using PanelDrawingTest = PanelTest;

// The regions start one pixel up and left of the item and so show a margin around it. The tilde
// leaves a pixel of the bitmap undrawn.
TEST_F(PanelDrawingTest, ToggleShowsItsOnOrOffBitmapAndNothingWithoutOne) {
  const PanelToggleItem item(make_item(PanelToggleItem::kBytes));
  set_rect(item.rect(), 8, 20, 14, 25);
  item.on_bitmap().set(make_bitmap({"N~N", "NNN"}));
  item.off_bitmap().set(solid_bitmap(2, 1, 'F'));
  item.on().set(1);

  game_call<GameFn::panel_draw_toggle_element>(item.address());
  EXPECT_EQ(region(7, 19, 5, 4), (PixelRows{".....", ".N.N.", ".NNN.", "....."}));
  EXPECT_EQ(changed_outside(8, 20, 3, 2), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{8, 20, 14, 25}}));

  item.on().set(0);
  game_call<GameFn::panel_draw_toggle_element>(item.address());
  // Drawing doesn't clear the background: the off bitmap is 2 pixels wide and 1 high, so the rest
  // of the on bitmap remains.
  EXPECT_EQ(region(7, 19, 5, 4), (PixelRows{".....", ".FFN.", ".NNN.", "....."}));

  item.off_bitmap().set(0);
  // Moved to row 200 so that a mark made without a bitmap would show up as new dirty rows.
  item.rect().top().set(200);
  game_call<GameFn::panel_draw_toggle_element>(item.address());
  EXPECT_EQ(changed_outside(8, 20, 3, 2), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{8, 20, 14, 25}}));
}

TEST_F(PanelDrawingTest, TextItemsDrawAtOneTwoFromTheCornerAndKeepTheTextState) {
  const PanelTextItem item(make_item(PanelTextItem::kBytes));
  set_rect(item.rect(), 20, 30, 60, 40);
  item.text().set(make_text("AB"));
  // Font 0 is selected first because the text element draws in font 2; the checks below would
  // otherwise not notice a font left behind.
  game_call<GameFn::select_font>(0u);
  game_call<GameFn::set_text_colours>(std::uint32_t{'T'}, std::uint32_t{'S'});
  const std::uint32_t font = TextState::font.get();
  const std::uint16_t colours = TextState::colours.get();

  // Font 2 in the current colours.
  game_call<GameFn::panel_draw_text_element>(item.address());
  EXPECT_EQ(region(20, 31, 9, 3), (PixelRows{".........", ".TTTT....", "........."}));
  EXPECT_EQ(changed_outside(21, 32, 4, 1), 0u);
  // The whole rectangle is marked shifted by (1, 2), like the text: (20, 30) to (60, 40) becomes
  // (21, 32) to (61, 42).
  EXPECT_EQ(dirty_spans(), spans_of({{21, 32, 61, 42}}));
  EXPECT_EQ(TextState::font.get(), font);
  EXPECT_EQ(TextState::colours.get(), colours);

  // Font 0 in colour 0xAD over shadow 0.
  item.rect().top().set(50);
  // The label lands on rows of its own, so its dirty span is listed beside the earlier one.
  item.rect().bottom().set(52);
  game_call<GameFn::panel_draw_label_element>(item.address());
  EXPECT_EQ(region(20, 51, 9, 3), (PixelRows{".........", ".mmmmmm..", "........."}));
  EXPECT_EQ(dirty_spans(), spans_of({{21, 32, 61, 42}, {21, 52, 61, 54}}));
  EXPECT_EQ(TextState::font.get(), font);
  EXPECT_EQ(TextState::colours.get(), colours);
}

TEST_F(PanelDrawingTest, ATextItemWithoutTextStillMarksItsShiftedRectangle) {
  const PanelTextItem item(make_item(PanelTextItem::kBytes));
  set_rect(item.rect(), 100, 200, 140, 210);
  for (const GameFn operation : {GameFn::panel_draw_text_element, GameFn::panel_draw_label_element})
    game_call_address(guest_address_of(operation), item.address());
  // An empty box excludes nothing, so this counts every changed pixel of the frame.
  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{101, 202, 141, 212}}));
}

// Both corners belong to the outline: 50 to 54 gives 5 columns and 60 to 63 gives 4 rows. The
// inside stays untouched.
TEST_F(PanelDrawingTest, OutlineIsDrawnInColour84AndMarkedOnePixelWider) {
  const PanelOutlineRect item(make_item(PanelOutlineRect::kBytes));
  item.left().set(50);
  item.top().set(60);
  item.right().set(54);
  item.bottom().set(63);
  game_call<GameFn::panel_draw_outline>(item.address());
  EXPECT_EQ(region(49, 59, 7, 6), (PixelRows{".......", ".eeeee.", ".e...e.", ".e...e.",
                                             ".eeeee.", "......."}));
  EXPECT_EQ(changed_outside(50, 60, 5, 4), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{49, 59, 55, 64}}));
}

TEST_F(PanelDrawingTest, ViewButtonNeedsBothBitmapsAndShowsTheOneOfItsState) {
  const PanelViewButton item(make_item(PanelViewButton::kBytes));
  set_rect(item.rect(), 100, 10, 110, 20);
  // One bitmap alone is not enough, not even when it is the missing one's counterpart: nothing is
  // drawn or marked.
  item.selected_bitmap().set(solid_bitmap(2, 1, 'S'));
  game_call<GameFn::panel_draw_view_button>(item.address());
  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_TRUE(dirty_spans().empty());

  item.unselected_bitmap().set(solid_bitmap(3, 1, 'U'));
  game_call<GameFn::panel_draw_view_button>(item.address());
  EXPECT_EQ(region(99, 10, 5, 1), PixelRows{".UUU."});
  item.selected().set(1);
  game_call<GameFn::panel_draw_view_button>(item.address());
  // The selected bitmap is one pixel narrower, so the last U of the earlier drawing stays visible.
  EXPECT_EQ(region(99, 10, 5, 1), PixelRows{".SSU."});
  EXPECT_EQ(changed_outside(100, 10, 3, 1), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{100, 10, 110, 20}}));
}

TEST_F(PanelDrawingTest, PictureDrawsItsBitmapOrNothing) {
  const PanelPicture item(make_item(PanelPicture::kBytes));
  // The rectangle differs from the 2 by 2 bitmap on purpose. The mark follows the rectangle down
  // to row 479, and the bitmap is drawn at its full width although the rectangle is narrower.
  set_rect(item.rect(), 300, 400, 301, 479);
  game_call<GameFn::panel_draw_picture>(item.address());
  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_TRUE(dirty_spans().empty());

  item.bitmap().set(make_bitmap({"P~", "PP"}));
  game_call<GameFn::panel_draw_picture>(item.address());
  EXPECT_EQ(region(299, 399, 4, 4), (PixelRows{"....", ".P..", ".PP.", "...."}));
  EXPECT_EQ(changed_outside(300, 400, 2, 2), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{300, 400, 301, 479}}));
}

TEST_F(PanelDrawingTest, PushButtonIsDrawnReleasedAndNoLongerPending) {
  const PanelPushButton item(make_item(PanelPushButton::kBytes));
  set_rect(item.rect(), 200, 50, 210, 60);
  item.icon_x().set(201);
  item.icon_y().set(51);
  item.released_frame().set(solid_bitmap(4, 3, 'R'));
  item.released_icon().set(solid_bitmap(2, 1, 'I'));
  // The pressed pictures are there to be noticed: an X or Y in the region would mean that the
  // wrong state was drawn.
  item.pressed_frame().set(solid_bitmap(4, 3, 'X'));
  item.pressed_icon().set(solid_bitmap(2, 1, 'Y'));
  item.pending().set(1);
  item.time().set(77);

  game_call<GameFn::panel_draw_push_button>(item.address());
  EXPECT_EQ(region(199, 49, 6, 5),
            (PixelRows{"......", ".RRRR.", ".RIIR.", ".RRRR.", "......"}));
  EXPECT_EQ(changed_outside(200, 50, 4, 3), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{200, 50, 210, 60}}));
  // Drawing the element also ends a press in progress, so no timed release is left over.
  EXPECT_EQ(item.pending().get(), 0);
  EXPECT_EQ(item.time().get(), 0);
}

TEST_F(PanelDrawingTest, StatePictureShowsItsStateAndPutsAStrayStateBackToZero) {
  const PanelStatePicture item(make_item(PanelStatePicture::kBytes));
  set_rect(item.rect(), 40, 300, 44, 304);
  item.bitmap(0).set(solid_bitmap(1, 1, 'A'));
  item.bitmap(1).set(solid_bitmap(1, 1, 'B'));
  const struct {
    std::int32_t state;
    char shown;
    // States 0 to 2 have a bitmap. Others, such as 5 and -1, show bitmap 0 and are written back as
    // 0.
    std::int32_t stored;
  } cases[] = {{1, 'B', 1}, {2, 'C', 2}, {0, 'A', 0}, {5, 'A', 0}, {-1, 'A', 0}};

  // With one bitmap missing nothing happens, whatever the state.
  item.state().set(7);
  game_call<GameFn::panel_draw_state_picture>(item.address());
  // The check for missing bitmaps comes before the state is corrected, so the stray 7 survives.
  EXPECT_EQ(item.state().get(), 7);
  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_TRUE(dirty_spans().empty());

  item.bitmap(2).set(solid_bitmap(1, 1, 'C'));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state);
    item.state().set(c.state);
    game_call<GameFn::panel_draw_state_picture>(item.address());
    EXPECT_EQ(region(40, 300, 1, 1), PixelRows{std::string(1, c.shown)});
    EXPECT_EQ(item.state().get(), c.stored);
  }
  EXPECT_EQ(changed_outside(40, 300, 1, 1), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{40, 300, 44, 304}}));
}

TEST_F(PanelDrawingTest, BitmapPairGoesToTheInformationPanelsPlaces) {
  const ShipInfoPanel item(make_item(ShipInfoPanel::kBytes));
  item.left_bitmap().set(solid_bitmap(2, 1, 'L'));
  // With the right bitmap missing, the left one isn't drawn either.
  game_call<GameFn::panel_draw_bitmap_pair>(item.address());
  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_TRUE(dirty_spans().empty());

  item.right_bitmap().set(solid_bitmap(2, 1, 'R'));
  game_call<GameFn::panel_draw_bitmap_pair>(item.address());
  EXPECT_EQ(region(133, 314, 4, 1), PixelRows{".LL."});
  EXPECT_EQ(region(253, 314, 4, 1), PixelRows{".RR."});
  // This box spans both places, columns 134 to 255, and so can't see a change between them. The
  // next check covers that gap, columns 136 to 253.
  EXPECT_EQ(changed_outside(134, 314, 122, 1), 0u);
  EXPECT_EQ(region(136, 314, 118, 1), PixelRows{std::string(118, '.')});
  EXPECT_EQ(dirty_spans(), spans_of({{134, 314, 245, 418}, {254, 314, 365, 418}}));
}

TEST_F(PanelDrawingTest, SlotButtonClearsItsBoxThenDrawsItsBitmapAndLabel) {
  const PanelSlotButton item(make_item(PanelSlotButton::kBytes));
  set_rect(item.rect(), 300, 100, 304, 103);
  item.off_bitmap().set(make_bitmap({"O~", "OO"}));
  item.label().set(make_text("A"));
  item.label_x().set(320);
  item.label_y().set(105);
  game_call<GameFn::set_text_colours>(std::uint32_t{'T'}, 0u);

  game_call<GameFn::panel_draw_frame_element>(item.address());
  // The clearing starts one pixel right of and below the corner, at (301, 101), and runs to (304,
  // 103). The bitmap goes on top at (300, 100), and its undrawn pixel shows that the corner row
  // wasn't cleared.
  EXPECT_EQ(region(299, 99, 7, 6), (PixelRows{".......", ".O.....", ".OOkkk.", "..kkkk.",
                                              "..kkkk.", "......."}));
  // The label in font 2, which stays selected; outside the marked box.
  EXPECT_EQ(region(319, 105, 4, 1), PixelRows{".TT."});
  // Font 2 is the third 4-byte entry of the table, at offset 8.
  EXPECT_EQ(TextState::font.get(), rd32(kFontTable + 8));
  EXPECT_EQ(changed_outside(300, 100, 23, 6), 0u);
  // The mark covers the rectangle alone; the label on row 105 lies outside it.
  EXPECT_EQ(dirty_spans(), spans_of({{300, 100, 304, 103}}));

  // A selection button's label stands 15 pixels further right.
  item.mode().set(1);
  item.on().set(1);
  item.on_bitmap().set(solid_bitmap(1, 1, 'Q'));
  game_call<GameFn::panel_draw_frame_element>(item.address());
  // Clearing again removed the old O at (301, 101), but the one at (300, 101) lies outside the
  // cleared area and stays.
  EXPECT_EQ(region(299, 100, 3, 2), (PixelRows{".Q.", ".Ok"}));
  // 320 + 15 = 335, one pixel into this region.
  EXPECT_EQ(region(334, 105, 4, 1), PixelRows{".TT."});
}

TEST_F(PanelDrawingTest, SlotButtonWithoutItsBitmapClearsItsBoxUnmarked) {
  const PanelSlotButton item(make_item(PanelSlotButton::kBytes));
  set_rect(item.rect(), 10, 10, 12, 12);
  // The button is off, so this on bitmap doesn't count. The box is cleared, but neither the label
  // nor a dirty mark follows.
  item.on_bitmap().set(solid_bitmap(1, 1, 'Q'));
  item.label().set(make_text("A"));
  game_call<GameFn::panel_draw_frame_element>(item.address());
  EXPECT_EQ(region(9, 9, 5, 5), (PixelRows{".....", ".....", "..kk.", "..kk.", "....."}));
  EXPECT_EQ(changed_outside(11, 11, 2, 2), 0u);
  EXPECT_TRUE(dirty_spans().empty());
}

// The walker over a panel of the mode-7 screen.
class PanelWalkTest : public PanelTest {
 protected:
  static constexpr std::uint32_t kUnknownKindFormat = 0x4F3E00;

  void SetUp() override {
    PanelTest::SetUp();
    // The walker passes this address to the debug print, and the tests compare the recorded
    // address rather than the text.
    poke_text(kUnknownKindFormat, "panel element %d of kind %d\n");
  }

  // A panel of elements of these kinds, all active, element i's item the
  // address 0x100 + i.
  SpacePanel make_panel(const std::vector<std::int32_t>& kinds) {
    const SpacePanel panel = mode7_screen().panel(2);
    const auto count = static_cast<std::uint32_t>(kinds.size());
    panel.element_count().set(count);
    panel.elements().set(allocate(PanelElement::kBytes * count));
    for (std::uint32_t i = 0; i < count; ++i) {
      const PanelElement element = panel_element(panel, i);
      game_call<GameFn::panel_element_init>(element.address());
      element.kind().set(kinds[i]);
      // Not a real record: it just identifies the element in recorded calls, so the drawing
      // operations must be faked or the item replaced before the walk.
      element.item().set(0x100 + i);
    }
    return panel;
  }
};

// Ordered by kind: the operation of kind k stands at index k - 1, so kind 4 is the gauge at index
// 3.
constexpr GameFn kOperations[] = {
    GameFn::panel_draw_toggle_element, GameFn::panel_draw_text_element,
    GameFn::panel_draw_outline,        GameFn::gauge_draw,
    GameFn::panel_draw_view_button,    GameFn::panel_draw_picture,
    GameFn::panel_draw_push_button,    GameFn::panel_draw_state_picture,
    GameFn::panel_draw_bitmap_pair,    GameFn::panel_clear_element,
    GameFn::panel_draw_frame_element,  GameFn::panel_draw_label_element,
};

TEST_F(PanelWalkTest, EachActiveElementGoesToTheOperationOfItsKindInListOrder) {
  for (const GameFn operation : kOperations) fake_neighbour(operation);
  // Descending kinds tell list order apart from kind order, and the second element of kind 4 shows
  // that a kind may occur again.
  const SpacePanel panel = make_panel({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 4});
  panel_element(panel, 4).active().set(0);

  game_call<GameFn::panel_draw_panel>(panel.address());

  std::vector<std::pair<GameFn, std::uint32_t>> calls;
  for (const NeighbourCall& call : neighbour_calls()) calls.emplace_back(call.function, call.arguments[0]);
  std::vector<std::pair<GameFn, std::uint32_t>> expected;
  for (std::uint32_t i = 0; i < 13; ++i)
    if (i != 4) expected.emplace_back(kOperations[i == 12 ? 3 : 11 - i], 0x100 + i);
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(PanelWalkTest, AnElementOfNoKindGivesADebugLineAndTheRestIsDrawn) {
  for (const GameFn operation : kOperations) fake_neighbour(operation);
  // Kinds 0, 13 and -1 lie outside 1 to 12. Each gives a line with its position and kind, -1
  // appearing as 0xFFFFFFFF, and the walk goes on to the next element.
  const SpacePanel panel = make_panel({0, 6, 13, -1, 2});

  game_call<GameFn::panel_draw_panel>(panel.address());

  const std::vector<std::vector<std::uint32_t>> lines = {
      {kUnknownKindFormat, 0, 0}, {kUnknownKindFormat, 2, 13}, {kUnknownKindFormat, 3, 0xFFFFFFFF}};
  EXPECT_EQ(g_service_fakes.prints, lines);
  ASSERT_EQ(neighbour_calls().size(), 2u);
  EXPECT_EQ(neighbour_calls()[0].function, GameFn::panel_draw_picture);
  EXPECT_EQ(neighbour_calls()[1].function, GameFn::panel_draw_text_element);
  EXPECT_EQ(neighbour_calls()[1].arguments[0], 0x104u);
}

TEST_F(PanelWalkTest, APanelOfInactiveOrNoElementsDrawsAndMarksNothing) {
  // A real picture and real operations, so that an element drawn by mistake would change pixels
  // and dirty rows.
  const PanelPicture picture(make_item(PanelPicture::kBytes));
  set_rect(picture.rect(), 10, 10, 20, 20);
  picture.bitmap().set(solid_bitmap(2, 2, 'P'));
  // The third kind is unknown, but as the element is inactive it must not give a debug line
  // either.
  const SpacePanel panel = make_panel({6, 6, 0});
  for (std::uint32_t i = 0; i < 3; ++i) {
    panel_element(panel, i).item().set(picture.address());
    panel_element(panel, i).active().set(0);
  }
  game_call<GameFn::panel_draw_panel>(panel.address());
  panel.element_count().set(0);
  // The element is active now but lies beyond a count of 0, so the count alone has to stop the
  // walk.
  panel_element(panel, 0).active().set(1);
  game_call<GameFn::panel_draw_panel>(panel.address());

  EXPECT_EQ(changed_outside(0, 0, 0, 0), 0u);
  EXPECT_TRUE(dirty_spans().empty());
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

}  // namespace
