// The gauge renderer and the panel clears into the real frame: the values
// clamped and stored back, each style's pixels on its rows and cells, the
// pointer of the default bar, its sub-strip, and the rectangles marked.
#include <gtest/gtest.h>

#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"

namespace {

// Gauges, an indicator and the fixed screen areas are drawn into a cleared frame, then read back
// as rows of letters, one letter for a pixel colour. A gauge's two style bytes choose how its two
// values are shown: bars use the range 0 to 100, cell styles 0 to 10. Besides the pixels wanted,
// the tests check that nothing outside a given box changed and which rectangles were marked; the
// two need not agree. Drawing adds to the frame and the marks, so a test clears the frame where
// leftovers would disturb the next check.
constexpr std::int32_t kX = 20;
constexpr std::int32_t kY = 40;
constexpr std::uint32_t kPointerDivisor = 0x4F3E29;
constexpr std::uint32_t kPointerFactor = 0x4F3E31;

// Builds the expected rows from their segment patterns; a count of 0 gives an empty string, which
// lets a pattern vanish at an end value.
std::string repeat(const std::string& part, int times) {
  std::string whole;
  for (int i = 0; i < times; ++i) whole += part;
  return whole;
}

class GaugeTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // With both at 1 the first value is itself the pointer's column, so tests can place the
    // pointer directly. The scale is kept in guest memory, and a test that needs another one
    // writes it after this.
    set_pointer_scale(1.0, 1.0);
  }

  static void set_pointer_scale(double divisor, double factor) {
    wrf64(kPointerDivisor, divisor);
    wrf64(kPointerFactor, factor);
  }

  // A gauge at (kX, kY) with the values and style bits, and a picture of
  // `picture_width` x 16 'P' pixels (none for 0).
  GaugeItem make_gauge(std::int32_t a, std::int32_t b, std::uint8_t flags, std::uint8_t flags2,
                       std::int32_t picture_width = 120) {
    const GaugeItem gauge(make_item(GaugeItem::kBytes));
    gauge.first_value().set(a);
    gauge.second_value().set(b);
    gauge.x().set(kX);
    gauge.y().set(kY);
    gauge.flags().set(flags);
    gauge.flags2().set(flags2);
    // With a width of 0 the bitmap field is not set at all, which is how tests get a gauge without
    // a picture.
    if (picture_width != 0) gauge.bitmap().set(solid_bitmap(picture_width, 16, 'P'));
    return gauge;
  }

  static void draw(const GaugeItem& gauge) { game_call<GameFn::gauge_draw>(gauge.address()); }

  // Row y of the frame from column x on, `w` pixels.
  static std::string frame_row(std::int32_t x, std::int32_t y, std::int32_t w) {
    return region(x, y, w, 1)[0];
  }
};

TEST_F(GaugeTest, ValuesOutOfRangeAreStoredBackClampedBeforeDrawing) {
  // The limit depends on the style: 150 becomes 100 in the default bar but 10 in boxed cells. The
  // stored fields are compared because the clamped value is written back to the gauge and does not
  // just steer the drawing.
  const struct {
    std::uint8_t flags, flags2;
    std::int32_t a, b, stored_a, stored_b;
  } cases[] = {
      {0, 0, 150, -7, 100, 0},
      {0, kGaugeTwinBar, -1, 101, 0, 100},
      {kGaugeBoxedCells, 0, 150, 7, 10, 7},
      {0, kGaugeBevelCells, -3, 250, 0, 10},
      // The picture-cell style brings only B into 0..10 for good.
      {0, kGaugePictureCells, 50, 40, 50, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << ", " << int{c.flags2});
    const GaugeItem gauge = make_gauge(c.a, c.b, c.flags, c.flags2, 10);
    draw(gauge);
    EXPECT_EQ(gauge.first_value().get(), c.stored_a);
    EXPECT_EQ(gauge.second_value().get(), c.stored_b);
  }
}

TEST_F(GaugeTest, DefaultBarCoversTheSegmentsAboveItsValue) {
  // The second value sets how much of the picture stays visible. At 100 all twenty segments of six
  // columns show, 120 in all, and a first value of 0 keeps the pointer out of the picture.
  const GaugeItem gauge = make_gauge(0, 100, 0, 0);
  draw(gauge);
  for (std::int32_t y = kY; y < kY + 16; ++y)
    EXPECT_EQ(frame_row(kX - 4, y, 125), "mm.." + std::string(120, 'P') + ".") << y;
  EXPECT_EQ(changed_outside(kX - 4, kY, 124, 16), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 119, kY + 17}}));

  // 37: seven whole segments, then two columns of the eighth.
  gauge.second_value().set(37);
  // 37 / 5 is 7 with a rest of 2, so 7 x 6 + 2 = 44 columns stay. The cover takes columns 44 to 46
  // but not 47, because the sixth column of a segment is a gap that keeps the picture's pixel.
  draw(gauge);
  EXPECT_EQ(frame_row(kX - 4, kY + 15, 125),
            "mm.." + repeat("PPPPPP", 7) + "PPeeeP" + repeat("eeeeeP", 12) + ".");

  // Empty: every segment covered, the two columns left of the bar black.
  gauge.second_value().set(0);
  draw(gauge);
  for (std::int32_t y = kY; y < kY + 16; ++y)
    EXPECT_EQ(frame_row(kX - 4, y, 125), "mmkk" + repeat("eeeeeP", 20) + ".") << y;
  EXPECT_EQ(frame_row(kX - 4, kY + 16, 125), "...." + std::string(120, '.') + ".");
}

TEST_F(GaugeTest, PointerAtTwoPixelsHasItsBarAndTheLowerWedgeRowsOnly) {
  // The line stands at column 2, the seventh character of these rows. The wedge to its left is 3,
  // 2 and 1 pixels wide on rows 7, 8 and 9; the widest row would pass the left end of the bar and
  // is left out.
  const GaugeItem gauge = make_gauge(2, 100, 0, 0);
  draw(gauge);
  EXPECT_EQ(region(kX - 4, kY, 9, 12), (PixelRows{
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mmmmmmlPP",
                                            "mm..PPlPP",
                                            "mm..mmlPP",
                                            "mm..PmlPP",
                                            "mm..PPlPP",
                                            "mm..PPPPP",
                                        }));
}

TEST_F(GaugeTest, PointerIsPlacedByTheScaleAndDrawnWithShadingAndWedge) {
  // 50 / 100 * 120: column 60.
  set_pointer_scale(100.0, 120.0);
  const GaugeItem gauge = make_gauge(50, 100, 0, 0);
  draw(gauge);
  // The shaded row runs from two columns left of the bar to five columns left of the line. With
  // the line at 60 it ends at 55, and with the line at 2, as in the test before, there is no room
  // for it.
  EXPECT_EQ(frame_row(kX - 4, kY + 6, 8), "mmssssss");
  EXPECT_EQ(region(kX + 54, kY + 5, 8, 7), (PixelRows{
                                                "mmmmmmlP",
                                                "ssmmmmlP",
                                                "PPPmmmlP",
                                                "PPPPmmlP",
                                                "PPPPPmlP",
                                                "PPPPPPlP",
                                                "PPPPPPPP",
                                            }));
  EXPECT_EQ(frame_row(kX - 4, kY, 125),
            "mm" + std::string(62, 'm') + "l" + std::string(59, 'P') + ".");

  // 7 / 10 is 0.7f, a little below 0.7; times 10 it rounds to 7.0f in single
  // precision (in extended precision it would truncate to 6).
  clear_frame();
  set_pointer_scale(10.0, 10.0);
  gauge.first_value().set(7);
  draw(gauge);
  // Row 10 is below the wedge but still has the line, so the line's column can be read without
  // other pointer pixels around it.
  EXPECT_EQ(frame_row(kX + 5, kY + 10, 4), "PPlP");
}

TEST_F(GaugeTest, PointerAtZeroIsOnlyTheLineAndNoValueNoPointer) {
  // 1 / 1 * 0: position 0.
  set_pointer_scale(1.0, 0.0);
  const GaugeItem gauge = make_gauge(1, 100, 0, 0);
  draw(gauge);
  EXPECT_EQ(region(kX - 4, kY + 5, 7, 7), (PixelRows{
                                               "mm..lPP",
                                               "mm..lPP",
                                               "mm..lPP",
                                               "mm..lPP",
                                               "mm..lPP",
                                               "mm..lPP",
                                               "mm..PPP",
                                           }));
  gauge.first_value().set(0);
  draw(gauge);
  EXPECT_EQ(region(kX - 4, kY, 7, 1), PixelRows{"mm..PPP"});
}

TEST_F(GaugeTest, SubStripShowsTheSystemsShareInSegments) {
  const ShipSystem system(make_item(ShipSystem::kBytes));
  // Segment 0 is drawn in its own colour, and the coloured part then runs from segment 1 to share
  // / 5. The cover starts again at share / 5, so for 50 segments 1 to 9 keep the colour and 10 to
  // 19 are covered. At 100 the cover would start at segment 20, past its end, and that segment
  // stays visible.
  const struct {
    std::int32_t share;
    std::string strip;
  } cases[] = {
      // Below 10 segment 1 is covered again: nothing in colour 35.
      {7, "11111." + repeat("_____.", 19)},
      {-5, "11111." + repeat("_____.", 19)},
      {50, "11111." + repeat("#####.", 9) + repeat("_____.", 10)},
      // 20 segments: the last one right of the strip.
      {100, "11111." + repeat("#####.", 20)},
      {250, "11111." + repeat("#####.", 20)},
  };
  // The frame is not cleared between cases. The shares that reach segment 20 stand last, since its
  // pixels lie right of what the smaller shares are expected to touch.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "share " << c.share);
    system.share().set(c.share);
    const GaugeItem gauge = make_gauge(0, 100, 0, kGaugeSubStrip);
    gauge.system().set(system.address());
    draw(gauge);
    // The strip is five rows high, and 126 columns are read to take in segment 20 at columns 120
    // to 125.
    for (std::int32_t y = kY + 19; y <= kY + 23; ++y)
      EXPECT_EQ(frame_row(kX, y, 126), c.strip + std::string(126 - c.strip.size(), '.'));
    EXPECT_EQ(frame_row(kX, kY + 18, 126), std::string(126, '.'));
    EXPECT_EQ(frame_row(kX, kY + 24, 126), std::string(126, '.'));
  }
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 119, kY + 17}, {kX, kY + 19, kX + 119, kY + 26}}));

  // Without the style bit, or without a system, no strip.
  clear_frame();
  const GaugeItem plain = make_gauge(0, 100, 0, 0);
  plain.system().set(system.address());
  draw(plain);
  const GaugeItem no_system = make_gauge(0, 100, 0, kGaugeSubStrip);
  // Both gauges are drawn before the check, so one comparison covers the absent style bit and the
  // absent system.
  draw(no_system);
  EXPECT_EQ(changed_outside(kX - 4, kY, 124, 16), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 119, kY + 17}}));
}

TEST_F(GaugeTest, TwinBarFramesItsSecondValueAndFillsCellsUpToItsFirst) {
  const GaugeItem gauge = make_gauge(50, 30, 0, kGaugeTwinBar);
  draw(gauge);
  // The second value 30 gives 30 / 5 = 6 framed cells, so the upper and lower edges take 6 x 6 + 1
  // = 37 columns and the remaining 85 of 122 are black.
  const std::string frame_rows = std::string(37, 'f') + std::string(85, 'k');
  // The first value 50 fills ten cells. The first six have frame-coloured separators because they
  // lie inside the frame of the second value, the other four have black ones, and the ten cells
  // after them are empty.
  const std::string cell_rows =
      "f" + repeat("mmmmmf", 6) + repeat("mmmmmk", 4) + repeat("eeeeek", 10) + "k";
  EXPECT_EQ(frame_row(kX, kY, 123), frame_rows + ".");
  for (std::int32_t y = kY + 1; y <= kY + 16; ++y) EXPECT_EQ(frame_row(kX, y, 123), cell_rows + ".");
  EXPECT_EQ(frame_row(kX, kY + 17, 123), frame_rows + ".");
  EXPECT_EQ(frame_row(kX, kY + 18, 123), std::string(122, 'k') + ".");
  EXPECT_EQ(frame_row(kX, kY + 19, 123), std::string(122, 'k') + ".");
  EXPECT_EQ(changed_outside(kX, kY, 122, 20), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 119, kY + 19}}));

  // No frame blocks without B; the cells above A/5 are empty all along.
  gauge.first_value().set(12);
  gauge.second_value().set(0);
  draw(gauge);
  EXPECT_EQ(frame_row(kX, kY, 122), std::string(122, 'k'));
  EXPECT_EQ(frame_row(kX, kY + 1, 122), "k" + repeat("mmmmmk", 2) + repeat("eeeeek", 18) + "k");
}

TEST_F(GaugeTest, BoxedCellsBoxTheSecondValueAndLeaveCellsEmptyFromTheFirst) {
  // Cells are 12 columns apart. Two boxes take 2 x 12 + 1 = 25 columns, and the empty cells begin
  // at 3 x 12 + 2 = column 38. The third cell lies between the two values, so it is neither boxed
  // nor emptied. The picture is one pixel wide to keep it out of these patterns.
  const GaugeItem gauge = make_gauge(3, 2, kGaugeBoxedCells, 0, 1);
  draw(gauge);
  EXPECT_EQ(region(kX, kY, 40, 4), (PixelRows{
                                        "P.......................................",
                                        "fffffffffffffffffffffffff...............",
                                        "f...........f...........f.............bb",
                                        "f...........f...........f.............bb",
                                    }));
  EXPECT_EQ(frame_row(kX, kY + 20, 40), "f...........f...........f.............bb");
  EXPECT_EQ(frame_row(kX, kY + 21, 40), "f...........f...........f...............");
  EXPECT_EQ(frame_row(kX, kY + 22, 40), "fffffffffffffffffffffffff...............");
  EXPECT_EQ(frame_row(kX, kY + 2, 126),
            "f...........f...........f............." + repeat("bbbbbbbbb...", 7) + "....");
  EXPECT_EQ(changed_outside(kX, kY, 126, 23), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 125, kY + 25}}));

  // Ten of ten: ten boxes and no empty cell.
  gauge.first_value().set(10);
  gauge.second_value().set(10);
  clear_frame();
  draw(gauge);
  // Neighbouring boxes share an edge, so ten of them take 10 x 12 + 1 = 121 columns.
  EXPECT_EQ(frame_row(kX, kY + 1, 122), std::string(121, 'f') + ".");
  EXPECT_EQ(frame_row(kX, kY + 2, 122), repeat("f...........", 10) + "f.");
}

TEST_F(GaugeTest, BevelCellsAreEmptyFromTheSecondValueWithACursorAtTheFirst) {
  const GaugeItem gauge = make_gauge(3, 5, 0, kGaugeBevelCells, 0);
  draw(gauge);
  // One empty cell is 10 columns by 19 rows: three rows of upper edge, thirteen of inside and
  // three of lower edge. The same picture is expected for the sixth cell and the tenth, the first
  // and last empty ones.
  PixelRows empty_cell = {"..........", ".eeeeeeeee", ".ejjjjjjje"};
  for (int i = 0; i < 13; ++i) empty_cell.push_back(".ejiiiiije");
  for (const char* last : {".ejjjjjjje", ".eeeeeeeee", ".........."}) empty_cell.push_back(last);
  EXPECT_EQ(region(kX + 50, kY, 10, 19), empty_cell);
  EXPECT_EQ(region(kX + 90, kY, 10, 19), empty_cell);
  // The cursor frames the cell that the first value counts up to: 3 gives (3 - 1) x 10 = column
  // 20. It is 11 columns wide and so reaches column 30, the start of the next cell.
  PixelRows cursor = {".............", ".mmmmmmmmmmm."};
  for (int i = 0; i < 16; ++i) cursor.push_back(".m.........m.");
  for (const char* last : {".mmmmmmmmmmm.", "............."}) cursor.push_back(last);
  EXPECT_EQ(region(kX + 19, kY, 13, 20), cursor);
  EXPECT_EQ(changed_outside(kX + 20, kY, 80, 19), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 101, kY + 19}}));

  // The cursor on a value equal to the second is not drawn.
  clear_frame();
  gauge.first_value().set(5);
  draw(gauge);
  // A cursor for 5 would start at column 40. Finding no change outside columns 50 to 99 shows that
  // it was left out.
  EXPECT_EQ(changed_outside(kX + 50, kY, 50, 19), 0u);
}

TEST_F(GaugeTest, PictureCellsShowTheSecondValueInPicturesAndFrameTheFirst) {
  const GaugeItem gauge = make_gauge(3, 2, 0, kGaugePictureCells, 10);
  draw(gauge);
  // Two pictures stand for the second value 2, ten columns apart and each with a black column at
  // its second pixel. The cursor for 3 has its sides at columns 21 and 30, so it is shifted by one
  // from the cell's own start at 20.
  const std::string cells =
      "PkPPPPPPPP" "PkPPPPPPPP" "kmeeeeeeek" "meeeeeeeek" + repeat("keeeeeeeek", 6) + "....";
  for (std::int32_t y = kY + 1; y <= kY + 14; ++y) EXPECT_EQ(frame_row(kX, y, 104), cells) << y;
  EXPECT_EQ(frame_row(kX - 4, kY - 3, 108), std::string(108, '.'));
  EXPECT_EQ(frame_row(kX - 4, kY - 2, 108), "...." + std::string(104, 'k'));
  EXPECT_EQ(frame_row(kX - 4, kY - 1, 108), "...." + std::string(104, 'k'));
  // This row carries the cursor's upper edge across columns 21 to 30, and the row at kY + 17 its
  // lower edge. The two columns at kX - 4 are the rule beside the gauge.
  EXPECT_EQ(frame_row(kX - 4, kY, 108), "mm.." + std::string(21, 'k') + std::string(10, 'm') +
                                            "eeeeeeeek" + repeat("keeeeeeeek", 6) + "kkkk");
  EXPECT_EQ(frame_row(kX, kY + 15, 104),
            "PkPPPPPPPP" "PkPPPPPPPP" "kmkkkkkkkk" "mkkkkkkkkk" + std::string(60, 'k') + "....");
  EXPECT_EQ(frame_row(kX, kY + 17, 104),
            std::string(21, 'k') + std::string(10, 'm') + std::string(73, 'k'));
  EXPECT_EQ(frame_row(kX, kY + 18, 104), std::string(104, 'k'));
  EXPECT_EQ(changed_outside(kX - 4, kY - 2, 108, 21), 0u);
  // The rules and the two rows above stay outside the marked rectangle.
  EXPECT_EQ(dirty_spans(), spans_of({{kX, kY, kX + 108, kY + 19}}));
}

TEST_F(GaugeTest, ACursorOutOfRangeOrAMissingPictureDrawsNothingOutsideTheGauge) {
  // The picture-cell cursor of A = 50 stays in the last cell.
  const GaugeItem cells = make_gauge(50, 2, 0, kGaugePictureCells, 10);
  draw(cells);
  // The first value is stored as 50 in this style, but the cursor is placed as if it were 10: (10
  // - 1) x 10 + 1 = column 91, with its right side at 100.
  EXPECT_EQ(frame_row(kX + 90, kY + 1, 14), "kmeeeeeeekm...");
  EXPECT_EQ(changed_outside(kX - 4, kY - 2, 108, 21), 0u);

  // Without a picture the default bar and the picture cells draw the rest.
  clear_frame();
  // At 100 there is nothing to cover, so without a picture the rule at the left is all that may
  // change.
  const GaugeItem bar = make_gauge(0, 100, 0, 0, 0);
  draw(bar);
  EXPECT_EQ(changed_outside(kX - 4, kY, 2, 16), 0u);
  bar.second_value().set(95);
  draw(bar);
  // 95 leaves the last of twenty segments covered, and it starts at 19 x 6 = column 114. Column
  // 119 stays blank, because the cover skips the gap column even when no picture lies under it.
  EXPECT_EQ(frame_row(kX + 112, kY, 10), "..eeeee...");
  clear_frame();
  const GaugeItem no_picture_cells = make_gauge(0, 2, 0, kGaugePictureCells, 0);
  draw(no_picture_cells);
  // The black columns at 1 and 11 are drawn even without pictures, so they are not part of the
  // picture's pixels. The first value 0 gives no cursor, and the empty cells begin at column 20.
  EXPECT_EQ(frame_row(kX - 4, kY + 1, 30), "mm...k.........k........keeeee");
  EXPECT_EQ(changed_outside(kX - 4, kY - 2, 108, 21), 0u);
}

TEST_F(GaugeTest, IndicatorIsBlackInsideWhenOnAndItsColourWhenOff) {
  const PanelIndicator indicator(make_item(PanelIndicator::kBytes));
  set_rect(indicator.rect(), 10, 10, 23, 22);
  indicator.colour().set('G');
  game_call<GameFn::panel_clear_element>(indicator.address());
  // The colour fills the rectangle from two pixels inside its left and top to two short of its
  // right and bottom: columns 12 to 21 and rows 12 to 20.
  PixelRows off = {std::string(12, '.')};
  for (int i = 0; i < 9; ++i) off.push_back("." + std::string(10, 'G') + ".");
  off.push_back(std::string(12, '.'));
  EXPECT_EQ(region(11, 11, 12, 11), off);
  EXPECT_EQ(changed_outside(12, 12, 10, 9), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{10, 10, 23, 22}}));

  indicator.on().set(1);
  game_call<GameFn::panel_clear_element>(indicator.address());
  // When on, the black part lies four pixels inside the coloured area on each side. For this small
  // rectangle that leaves columns 16 and 17 of row 16.
  EXPECT_EQ(region(15, 15, 4, 3), (PixelRows{"GGGG", "GkkG", "GGGG"}));
}

TEST_F(GaugeTest, FixedAreasOfTheMode9ScreenAreClearedAndMarked) {
  // The call takes no argument: it blackens two areas at set screen positions, columns 245 to 248
  // on rows 20 to 196 and columns 254 to 635 on rows 27 to 357.
  game_call<GameFn::panel_clear_fixed_areas>();
  EXPECT_EQ(region(244, 19, 12, 9), (PixelRows{
                                         "............",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.......",
                                         ".kkkk.....kk",
                                     }));
  EXPECT_EQ(region(632, 356, 5, 3), (PixelRows{"kkkk.", "kkkk.", "....."}));
  EXPECT_EQ(region(244, 196, 5, 2), (PixelRows{".kkkk", "....."}));
  // The box spans both areas together, so it cannot notice a change in the gap between them; the
  // check after it looks at that gap on row 20.
  EXPECT_EQ(changed_outside(245, 20, 391, 338), 0u);
  EXPECT_EQ(region(249, 20, 5, 1), PixelRows{"....."});
  EXPECT_EQ(dirty_spans(), spans_of({{245, 20, 248, 196}, {254, 27, 635, 357}}));
}

}  // namespace
