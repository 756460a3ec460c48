// A panel of one element of each kind drawn by the walker into the real
// frame and sent to the screen by the real flush through the banked VESA
// driver: video memory holds the drawn pixels inside the marked rectangles
// and what it held before everywhere else.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/support/video_fixture.h"

namespace {

// Panels are drawn into the frame in guest memory, and the tests follow the result from the
// element records to the pixels and the marked spans. The first test fills a panel with twelve
// kinds of element, draws it, checks a few pixels of each, then flushes and compares 640 x 480
// bytes of video memory. The second builds a toggle element through the game's own routine and
// calls the click routine stored in it. Frame and marks are shared state, so clearing, drawing,
// reading the marks and flushing must keep their order: the flush empties the marks.
class PanelEndToEnd : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
    rt_load_segment(SegmentRegister::es, kFlatDataSelector);
    // These two doubles are the divisor and the factor that place a gauge's pointer. With 100 and
    // 120, a first value of 50 lands at 50 / 100 x 120 = column 60 of the bar.
    wrf64(0x4F3E29, 100.0);
    wrf64(0x4F3E31, 120.0);
  }

  // Element `index` of the panel shows `item` of `kind`.
  static void add(const SpacePanel& panel, std::uint32_t index, PanelKind kind,
                  std::uint32_t item) {
    const PanelElement element = panel_element(panel, index);
    // Init comes before the two fields are set because it writes zeros over most of the record.
    // The panel must already have its element array, since the element is looked up through the
    // panel.
    game_call<GameFn::panel_element_init>(element.address());
    element.kind().set(static_cast<std::int32_t>(kind));
    element.item().set(item);
  }

  VideoFixture video_;
};

TEST_F(PanelEndToEnd, EveryKindReachesVideoMemoryInsideItsMarkedRectangleOnly) {
  ASSERT_TRUE(VideoFixture::start());
  clear_frame();
  game_call<GameFn::set_text_colours>(std::uint32_t{'T'}, 0u);
  // Video memory is saved before anything is drawn; the comparison at the end starts from these
  // bytes.
  const std::vector<std::uint8_t> video_before = VideoFixture::video_bytes(0, 640 * 480);

  const SpacePanel panel = mode7_screen().panel(1);
  panel.element_count().set(12);
  panel.elements().set(allocate(PanelElement::kBytes * 12));

  const PanelToggleItem toggle(make_item(PanelToggleItem::kBytes));
  set_rect(toggle.rect(), 10, 10, 20, 20);
  // The '~' pixel is see-through: the frame shows through it, which is why the region read back
  // later is "F.F".
  toggle.off_bitmap().set(make_bitmap({"F~F", "FFF"}));
  add(panel, 0, PanelKind::toggle, toggle.address());

  const PanelTextItem text(make_item(PanelTextItem::kBytes));
  set_rect(text.rect(), 30, 10, 60, 14);
  text.text().set(make_text("AB"));
  add(panel, 1, PanelKind::text, text.address());

  const PanelOutlineRect outline(make_item(PanelOutlineRect::kBytes));
  outline.left().set(70);
  outline.top().set(10);
  outline.right().set(80);
  outline.bottom().set(20);
  add(panel, 2, PanelKind::outline, outline.address());

  const GaugeItem gauge(make_item(GaugeItem::kBytes));
  gauge.first_value().set(50);
  // 42 is eight whole segments of 5 and a rest of 2. At six columns a segment that leaves 8 x 6 +
  // 2 = 50 columns of picture, so the cover starts at column 150 of the screen.
  gauge.second_value().set(42);
  gauge.x().set(100);
  gauge.y().set(40);
  gauge.flags2().set(kGaugeSubStrip);
  gauge.bitmap().set(solid_bitmap(120, 16, 'P'));
  const ShipSystem system(make_item(ShipSystem::kBytes));
  system.share().set(30);
  gauge.system().set(system.address());
  add(panel, 3, PanelKind::gauge, gauge.address());

  const PanelViewButton view(make_item(PanelViewButton::kBytes));
  set_rect(view.rect(), 10, 100, 30, 110);
  view.selected_bitmap().set(solid_bitmap(4, 2, 'S'));
  view.unselected_bitmap().set(solid_bitmap(4, 2, 'U'));
  view.selected().set(1);
  add(panel, 4, PanelKind::view_button, view.address());

  const PanelPicture picture(make_item(PanelPicture::kBytes));
  set_rect(picture.rect(), 40, 100, 50, 104);
  picture.bitmap().set(solid_bitmap(3, 3, 'I'));
  add(panel, 5, PanelKind::picture, picture.address());

  const PanelPushButton push(make_item(PanelPushButton::kBytes));
  set_rect(push.rect(), 60, 100, 70, 110);
  // The icon has its own screen position and is drawn over the frame bitmap: at x 62 it replaces
  // the third and fourth of the six 'R' pixels.
  push.icon_x().set(62);
  push.icon_y().set(101);
  push.released_frame().set(solid_bitmap(6, 4, 'R'));
  push.released_icon().set(solid_bitmap(2, 2, 'C'));
  add(panel, 6, PanelKind::push_button, push.address());

  const PanelStatePicture state(make_item(PanelStatePicture::kBytes));
  set_rect(state.rect(), 80, 100, 90, 110);
  // A different letter for each state shows which bitmap was picked: state 2 gives 'X' + 2 = 'Z'.
  for (std::uint32_t s = 0; s < PanelStatePicture::kStates; ++s)
    state.bitmap(s).set(solid_bitmap(2, 2, static_cast<char>('X' + s)));
  state.state().set(2);
  add(panel, 7, PanelKind::state_picture, state.address());

  // The pair has no rectangle set here. Its two bitmaps go to fixed places, with left edges at 134
  // and 254, and the marked areas are far larger than the 5 x 3 bitmaps.
  const ShipInfoPanel pair(make_item(ShipInfoPanel::kBytes));
  pair.left_bitmap().set(solid_bitmap(5, 3, 'L'));
  pair.right_bitmap().set(solid_bitmap(5, 3, 'M'));
  add(panel, 8, PanelKind::picture_pair, pair.address());

  const PanelIndicator indicator(make_item(PanelIndicator::kBytes));
  set_rect(indicator.rect(), 200, 100, 212, 110);
  indicator.colour().set('G');
  add(panel, 9, PanelKind::indicator, indicator.address());

  const PanelSlotButton slot(make_item(PanelSlotButton::kBytes));
  set_rect(slot.rect(), 300, 100, 310, 106);
  slot.on().set(1);
  slot.on_bitmap().set(solid_bitmap(3, 2, 'O'));
  slot.label().set(make_text("A"));
  slot.label_x().set(302);
  slot.label_y().set(104);
  add(panel, 10, PanelKind::slot_button, slot.address());

  const PanelTextItem label(make_item(PanelTextItem::kBytes));
  set_rect(label.rect(), 400, 200, 440, 210);
  label.text().set(make_text("C"));
  add(panel, 11, PanelKind::label, label.address());

  game_call<GameFn::panel_draw_panel>(panel.address());
  // The spans are copied before the flush, which empties them; the loop over video memory below
  // still needs them.
  const std::vector<DirtySpan> marked = dirty_spans();
  EXPECT_EQ(marked, spans_of({{10, 10, 20, 20},
                              {31, 12, 61, 16},
                              {69, 9, 81, 21},
                              {100, 40, 219, 57},
                              {100, 59, 219, 66},
                              {10, 100, 30, 110},
                              {40, 100, 50, 104},
                              {60, 100, 70, 110},
                              {80, 100, 90, 110},
                              {134, 314, 245, 418},
                              {254, 314, 365, 418},
                              {200, 100, 212, 110},
                              {300, 100, 310, 106},
                              {401, 202, 441, 212}}));
  // Golden pixels of the frame, one small region per kind.
  EXPECT_EQ(region(10, 10, 3, 2), (PixelRows{"F.F", "FFF"}));
  // Text starts one column right of its rectangle's corner and two rows below it, (30, 10)
  // becoming (31, 12), and the marked rectangle is shifted by the same amount.
  EXPECT_EQ(region(31, 12, 5, 1), PixelRows{"TTTT."});
  EXPECT_EQ(region(70, 10, 3, 2), (PixelRows{"eee", "e.."}));
  // The row starts at 96, four columns left of the gauge's x. Those four columns are drawn but lie
  // outside the marked rectangle.
  EXPECT_EQ(region(96, 40, 10, 1), PixelRows{"mmmmmmmmmm"});
  EXPECT_EQ(region(146, 46, 5, 1), PixelRows{"sssss"});
  EXPECT_EQ(region(146, 52, 5, 1), PixelRows{"PPPPe"});
  EXPECT_EQ(region(100, 59, 13, 1), PixelRows{"11111.#####.#"});
  EXPECT_EQ(region(10, 100, 5, 1), PixelRows{"SSSS."});
  EXPECT_EQ(region(40, 100, 4, 1), PixelRows{"III."});
  EXPECT_EQ(region(60, 101, 6, 1), PixelRows{"RRCCRR"});
  EXPECT_EQ(region(80, 100, 3, 1), PixelRows{"ZZ."});
  EXPECT_EQ(region(133, 314, 7, 1), PixelRows{".LLLLL."});
  EXPECT_EQ(region(253, 314, 7, 1), PixelRows{".MMMMM."});
  EXPECT_EQ(region(201, 101, 3, 2), (PixelRows{"...", ".GG"}));
  // The button's black inside starts at (301, 101), and the 3 x 2 bitmap lies over its upper left
  // corner.
  EXPECT_EQ(region(300, 100, 4, 3), (PixelRows{"OOO.", "OOOk", ".kkk"}));
  EXPECT_EQ(region(302, 104, 3, 1), PixelRows{"TTk"});
  EXPECT_EQ(region(401, 202, 4, 1), PixelRows{"mmm."});

  game_call<GameFn::flush_dirty_rows>();

  const std::vector<std::uint8_t> video = VideoFixture::video_bytes(0, 640 * 480);
  const std::vector<std::uint8_t> frame = peek_bytes(VideoFixture::kFrame, 640 * 480);
  // Starting from the old video bytes means that pixels drawn but not marked, such as the gauge's
  // columns 96 to 99, must not reach the screen.
  std::vector<std::uint8_t> expected = video_before;
  for (const DirtySpan& span : marked)
    for (std::int32_t x = span.left; x < span.right; ++x) {
      // Both buffers are read as 640 bytes a row, so (10, 10) is byte 6410. The right end of a
      // span is exclusive.
      const auto at = static_cast<std::size_t>(span.y * 640 + x);
      expected[at] = frame[at];
    }
  std::uint32_t wrong = 0;
  for (std::size_t at = 0; at < expected.size(); ++at)
    if (video[at] != expected[at] && wrong++ < 5)
      ADD_FAILURE() << "video byte (" << at % 640 << ", " << at / 640 << ") is " << int{video[at]}
                    << ", expected " << int{expected[at]};
  EXPECT_EQ(wrong, 0u);
  // The flush emptied every span.
  EXPECT_TRUE(dirty_spans().empty());
}

TEST_F(PanelEndToEnd, AClickOnABuiltToggleRedrawsItInTheFrameAndMarksItsRows) {
  const Mode7Screen screen = mode7_screen();
  const std::uint32_t toggles = allocate(PanelToggleItem::kBytes * 2);
  screen.button_items().set(toggles);
  const Mode7SoundSet sounds(allocate(Mode7SoundSet::kBytes));
  screen.sound_set().set(sounds.address());
  // The toggle under test is the second of the two records, matching the index 1 handed to the
  // build routine below.
  const PanelToggleItem toggle(toggles + PanelToggleItem::kBytes);
  set_rect(toggle.rect(), 20, 30, 22, 31);
  toggle.off_bitmap().set(make_bitmap({"FFF", "FFF"}));
  toggle.on_bitmap().set(make_bitmap({"N~N", "NNN"}));
  // The toggle begins as on, yet the first drawing after the build shows the off bitmap. The 1
  // read at the end is therefore the work of the click.
  toggle.on().set(1);
  const SpacePanel panel = screen.panel(2);
  panel.element_count().set(1);
  panel.elements().set(allocate(PanelElement::kBytes));
  game_call<GameFn::panel_element_init>(panel.elements().get());
  const std::uint32_t counter = allocate(4);
  game_call<GameFn::mode7_panel_add_elements_16>(panel.address(), 1u, counter);
  game_call<GameFn::panel_draw_panel>(panel.address());
  EXPECT_EQ(region(20, 30, 3, 2), (PixelRows{"FFF", "FFF"}));
  // Clearing matters for two results: the gap in "N~N" would otherwise show the 'F' drawn before,
  // and the marks of the first drawing would still be there.
  clear_frame();

  const PanelElement element = panel_element(panel, 0);
  // The routine's address and its argument are both taken from the element, so this also checks
  // that the build stored a matching pair.
  game_call_address(element.click_routine().get(), element.item().get());

  EXPECT_EQ(region(20, 29, 4, 4), (PixelRows{"....", "N.N.", "NNN.", "...."}));
  EXPECT_EQ(changed_outside(20, 30, 3, 2), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{20, 29, 22, 31}}));
  EXPECT_EQ(toggle.on().get(), 1);
}

}  // namespace
