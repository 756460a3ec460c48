// The slider knob and the walk button: the knob's cell from the pointer
// (the strip's two ends, the edges of a cell, and pointers off the strip),
// the band and label of each cell, the knob placed again from the stored
// value, the knob's three pictures, and the walk button switched off and on.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/panel_test.h"

namespace {

// Guest addresses of the labels, compared as plain numbers. The earlier label differs from the
// three band labels, so a label that was left alone can be told from one that was set.
constexpr std::uint32_t kBand1Label = 0x4F3F3C;
constexpr std::uint32_t kBand2Label = 0x4F3F52;
constexpr std::uint32_t kBand3Label = 0x4F3F6B;
constexpr std::uint32_t kEarlierLabel = 0x4F0000;

// Builds a strip with its knob and a label line, then lets the tests move the knob by pointer or
// by stored value. Both ways end in the same rectangles, stored value and flags, which the helpers
// read back.
class PanelSlider : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    const std::uint32_t strip = make_control(kScreenRoot, 410, 401, 639, 420);
    // The knob's corners are relative to the strip: (2, 2) inside a strip at (410, 401) is (412,
    // 403) on the screen, the corner the drawing test counts from.
    knob_ = make_control(strip, 2, 2, 18, 21, 1);
    kLocationSliderStrip.set(strip);
    kLocationSliderKnob.set(knob_);
    label_line_ = make_control(kScreenRoot, 0, 402, 409, 418);
    kLocationLabelLine.set(label_line_);
    kLocationSliderLabel.set(kEarlierLabel);
    // Bands run from 0 to 3, so a level still at 9 proves that no band was written.
    wr32(kLocation + kLocationLevel, 9);
    // One pass of the control system lays the controls out.
    redraw();
  }

  // The knob's placement and second rectangle, as eight words.
  std::array<std::int16_t, 8> knob_rectangles() const {
    // Words 0 to 3 are the placement and words 4 to 7 the second rectangle. They are read through
    // knob_, so this works even when the screen's own knob pointer is zero.
    std::array<std::int16_t, 8> words{};
    for (std::uint32_t i = 0; i < 4; ++i) {
      words[i] = rds16(UiControl(knob_).placement() + 2 * i);
      words[4 + i] = rds16(UiControl(knob_).absolute_rectangle() + 2 * i);
    }
    return words;
  }
  // Cells are 14 pixels apart and the knob spans 15 from edge to edge: cell 3 gives 3 * 14 + 2 =
  // 44 and 3 * 14 + 17 = 59. Both rectangles are expected to hold these same strip-relative
  // numbers right after a move.
  static std::array<std::int16_t, 8> knob_in_cell(std::int16_t cell) {
    const auto x0 = static_cast<std::int16_t>(cell * 14 + 2);
    const auto x1 = static_cast<std::int16_t>(cell * 14 + 17);
    return {x0, 2, x1, 21, x0, 2, x1, 21};
  }
  // Keeps three flag bits, 4, 8 and 16; a move has to set them all.
  std::uint32_t knob_flags() const { return UiControl(knob_).flags().get() & 0x1C; }
  std::uint32_t label_marked() const { return UiControl(label_line_).flags().get() & kControlRedraw; }

  std::uint32_t knob_ = 0;
  std::uint32_t label_line_ = 0;
};

struct SliderClick {
  std::int32_t x;
  std::int16_t cell;
  std::uint32_t band, label;
};

TEST_F(PanelSlider, APointerPicksTheCellClampedToTheStripAndSetsBandAndLabel) {
  // The cell is (x - 414) / 14 held to 0..15, and the band is the cell / 4. So 469 gives 55 / 14 =
  // 3 in band 0, 470 gives 56 / 14 = 4 in band 1, and 638 gives 16, held to 15. INT_MIN must end
  // in cell 0, so subtracting 414 before clamping would fail: the difference does not fit in 32
  // bits.
  const SliderClick clicks[] = {
      {414, 0, 0, kEarlierLabel},  {427, 0, 0, kEarlierLabel},  {428, 1, 0, kEarlierLabel},
      {410, 0, 0, kEarlierLabel},  {400, 0, 0, kEarlierLabel},  {INT_MIN, 0, 0, kEarlierLabel},
      {469, 3, 0, kEarlierLabel},  {470, 4, 1, kBand1Label},    {525, 7, 1, kBand1Label},
      {526, 8, 2, kBand2Label},    {582, 12, 3, kBand3Label},   {637, 15, 3, kBand3Label},
      {638, 15, 3, kBand3Label},   {INT_MAX, 15, 3, kBand3Label},
  };
  for (const SliderClick& click : clicks) {
    SCOPED_TRACE(click.x);
    // The label and flags are reset for each click, so every expected value must come from this
    // click and not the one before.
    kLocationSliderLabel.set(kEarlierLabel);
    UiControl(knob_).clear_flags(0x1C);
    UiControl(label_line_).clear_flags(kControlRedraw);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::update_slider_knob>(
                  0u, 0u, mouse_event(click.x, 410))),
              -1);
    EXPECT_EQ(kLocationSliderValue.get(), static_cast<std::uint32_t>(click.cell));
    EXPECT_EQ(knob_rectangles(), knob_in_cell(click.cell));
    EXPECT_EQ(knob_flags(), 0x1Cu);
    EXPECT_EQ(rd32(kLocation + kLocationLevel), click.band);
    EXPECT_EQ(kLocationSliderLabel.get(), click.label);
    EXPECT_EQ(label_marked(), kControlRedraw);
  }
}

TEST_F(PanelSlider, BandZeroKeepsTheLabelOfTheBandBefore) {
  // 480 falls in cell 4 and sets band 1's label; 420 falls in cell 0, which lowers the level to 0
  // but writes no label.
  game_call<GameFn::update_slider_knob>(0u, 0u, mouse_event(480));
  game_call<GameFn::update_slider_knob>(0u, 0u, mouse_event(420));
  EXPECT_EQ(rd32(kLocation + kLocationLevel), 0u);
  EXPECT_EQ(kLocationSliderLabel.get(), kBand1Label);
}

TEST_F(PanelSlider, WithoutAnEventTheKnobMovesToTheStoredValueAlone) {
  // The stored value is clamped as a signed number and written back: 20 becomes 15, while
  // 0xFFFFFFFF counts as -1 and becomes 0, not 15.
  for (const auto& [stored, cell] : {std::pair{9u, 9}, {20u, 15}, {0xFFFFFFFFu, 0}}) {
    SCOPED_TRACE(stored);
    kLocationSliderValue.set(stored);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::update_slider_knob>(0u, 0u, 0u)), -1);
    EXPECT_EQ(knob_rectangles(), knob_in_cell(static_cast<std::int16_t>(cell)));
    EXPECT_EQ(kLocationSliderValue.get(), static_cast<std::uint32_t>(cell));
    EXPECT_EQ(knob_flags(), 0x1Cu);
    EXPECT_EQ(rd32(kLocation + kLocationLevel), 9u);
    EXPECT_EQ(kLocationSliderLabel.get(), kEarlierLabel);
    EXPECT_EQ(label_marked(), 0u);
  }
}

TEST_F(PanelSlider, WithoutAKnobNothingChanges) {
  kLocationSliderKnob.set(0);
  kLocationSliderValue.set(5);
  const std::array<std::int16_t, 8> before = knob_rectangles();
  // With a knob, 600 would pick cell 13 and band 3, so the stored 5 and the level 9 would both
  // show a change.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::update_slider_knob>(0u, 0u,
                                                                             mouse_event(600))),
            -1);
  EXPECT_EQ(kLocationSliderValue.get(), 5u);
  EXPECT_EQ(knob_rectangles(), before);
  EXPECT_EQ(rd32(kLocation + kLocationLevel), 9u);
  EXPECT_EQ(kLocationSliderLabel.get(), kEarlierLabel);
}

TEST_F(PanelSlider, TheKnobCyclesThroughItsThreePicturesInsetIntoItsRectangle) {
  std::vector<RecordedCall> expected;
  // The pictures are items 3 + frame, and the frame steps before each draw: 1, 2, 0, 1 gives 4, 5,
  // 3, 4. The last check therefore finds frame 1.
  for (const std::uint32_t item : {4u, 5u, 3u, 4u}) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::draw_slider_knob>(knob_, 0u, 0u)), -1);
    expected.push_back({GameFn::draw_picture_clipped, {412 + 8, 403 + 10, picture(item)}});
  }
  EXPECT_EQ(calls_.calls_of(GameFn::draw_picture_clipped), expected);
  EXPECT_EQ(kLocationKnobFrame.get(), 1);
}

class WalkButton : public PanelTest {
 protected:
  UiControl walk() const { return UiControl(mode_button_control(1)); }
  // Reads record 1 of the button table, walk's own: offset 4 is the normal picture and offset 8
  // the selected one.
  static std::uint32_t walk_picture(std::uint32_t offset) {
    return rd32(kLocationModeButtons + kLocationModeButtonBytes + offset);
  }
};

TEST_F(WalkButton, DisablingShowsTheInactivePictureAndTurnsOnlyTheWalkModeToLook) {
  for (const auto& [before, after] : {std::pair{1, 0}, {3, 3}, {0, 0}, {2, 2}}) {
    SCOPED_TRACE(before);
    kLocationPanelMode.set(static_cast<std::int8_t>(before));
    // Cleared first so the flags can be compared exactly; any bit beyond disabled and redraw would
    // fail.
    walk().flags().set(0);
    game_call<GameFn::set_walk_mode_enabled>(0u);
    EXPECT_EQ(kLocationPanelMode.get(), after);
    EXPECT_EQ(walk_picture(4), picture(21));
    EXPECT_EQ(walk_picture(8), picture(21));
    EXPECT_EQ(walk().flags().get(), kControlDisabled | kControlRedraw);
  }
}

TEST_F(WalkButton, EnablingGivesTheNormalPictureBackAndKeepsTheSelectedOne) {
  kLocationPanelMode.set(0);
  // Disabling first puts picture 21 in both places. Enabling then restores only the normal one,
  // which is why 21 is still expected at offset 8.
  game_call<GameFn::set_walk_mode_enabled>(0u);
  walk().clear_flags(kControlRedraw);
  // 0x101 must count as on, so comparing the whole argument with 1 would fail. The redraw flag was
  // cleared just before, and the final 0 shows that enabling does not set it.
  game_call<GameFn::set_walk_mode_enabled>(0x101u);
  EXPECT_EQ(walk_picture(4), picture(15));
  EXPECT_EQ(walk_picture(8), picture(21));
  EXPECT_EQ(walk().flags().get(), 0u);
  EXPECT_EQ(kLocationPanelMode.get(), 0);
}

}  // namespace
