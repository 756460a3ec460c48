// The ship view's switches, shading selector and closing buttons, called as
// the frame loop calls them with a click.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/shipview/ship_view_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/shipview/ship_view_test.h"

namespace {

// Slot 0 holds the player's kind of ship with shading 0x3000 and slot 1 the viewed ship with
// 0x3800. The two values differ, so a test can tell whether a change reached the viewed ship alone
// or both ships.
class ShipViewSettingsTest : public ShipViewTest {
 protected:
  void SetUp() override {
    ShipViewTest::SetUp();
    add_viewable_ship(0x3000, kPlayerShipKind);
    add_viewable_ship(0x3800);
    kViewedShipIndex.set(1);
    // The selector takes a click once the clock has reached this time. Setting it to the fixture's
    // clock lets the first click of a test count at once.
    kShadingClickTime.set(static_cast<std::int32_t>(kStart));
  }

  void click_settings(std::int32_t x, std::int32_t y) {
    game_call<GameFn::ship_view_handle_settings_click>(click_at(x, y));
  }
  // The answer is read from the low byte alone: 1 when the click closes the view, 0 when it stays
  // open.
  std::uint32_t click_buttons(std::int32_t x, std::int32_t y) {
    return game_call<GameFn::ship_view_handle_buttons>(click_at(x, y)) & 0xFF;
  }

  // The screen values and the live settings they reach.
  static std::vector<std::uint32_t> screen_values() {
    return {ShipViewSettings::detail.get(), ShipViewSettings::points.get(),
            ShipViewSettings::shading.get(), ShipViewSettings::marker.get()};
  }
  // Same order as screen_values, but the second value has the opposite sense: points switched on
  // at the screen (1) is a live "off" value of 0.
  static std::vector<std::uint32_t> live_settings() {
    return {static_cast<std::uint32_t>(kViewDetailLevel.get()),
            static_cast<std::uint32_t>(kBackdropPointsOff.get()), kShipShadingFlags.get(),
            kSelectedShipMarker.get()};
  }
  static std::vector<std::uint32_t> shadings() { return {shading_of(0), shading_of(1)}; }
};

// A switch spans x 279 to 371 and splits between 324 and 325: the left half gives 0, the right
// half 1. Its clickable rows lie strictly inside the two drawn ones, so the switch drawn at 130
// and 144 answers from 131 to 143.
TEST_F(ShipViewSettingsTest, ASwitchTakesTheValueOfTheHalfClickedAndPlaysItsSounds) {
  struct Case {
    std::int32_t x, y;
    GuestField<std::uint32_t> value;
    std::uint32_t expected;
    std::vector<std::uint32_t> switch_rows;  // top, bottom of the switch redrawn
  };
  const Case cases[] = {
      {325, 131, ShipViewSettings::points, 1, {130, 144}},
      {279, 143, ShipViewSettings::points, 0, {130, 144}},
      {371, 173, ShipViewSettings::detail, 1, {172, 186}},
      {324, 185, ShipViewSettings::detail, 0, {172, 186}},
      {330, 215, ShipViewSettings::marker, 1, {214, 228}},
      {300, 227, ShipViewSettings::marker, 0, {214, 228}},
  };
  fake_neighbour(GameFn::ship_view_draw_switch);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Starting from the opposite value makes the write visible; a click that did nothing would
    // leave 0 where 1 is expected, or 1 where 0 is.
    c.value.set(c.expected ^ 1);
    // The recorded calls pile up across the cases, so they are dropped here to let one sound and
    // one redraw be counted per click.
    clear_neighbour_calls();
    click_settings(c.x, c.y);
    EXPECT_EQ(c.value.get(), c.expected);
    EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>{1}));
    const std::vector<NeighbourCall> drawn = calls_of(GameFn::ship_view_draw_switch);
    ASSERT_EQ(drawn.size(), 1u);
    // The redraw receives the top row, the bottom row and the new value, so the picture must be
    // drawn after the value is decided.
    EXPECT_EQ((std::vector<std::uint32_t>{drawn[0].arguments[0], drawn[0].arguments[1],
                                          drawn[0].arguments[2]}),
              (std::vector<std::uint32_t>{c.switch_rows[0], c.switch_rows[1], c.expected}));
  }
}

TEST_F(ShipViewSettingsTest, OnlyPointsPlayAnEffectAndOnlyDetailReachesThe3DViewAtOnce) {
  fake_neighbour(GameFn::ship_view_draw_switch);
  // The first click lands in the right half and turns the points on, which plays effect 12; the
  // second turns them off and plays 13.
  click_settings(340, 140);
  click_settings(290, 140);
  ASSERT_EQ(calls_of(GameFn::sound_play_effect).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::sound_play_effect)[0].arguments[0], 12u);
  EXPECT_EQ(calls_of(GameFn::sound_play_effect)[1].arguments[0], 13u);
  EXPECT_TRUE(calls_of(GameFn::set_render_detail).empty());

  click_settings(340, 180);
  ASSERT_EQ(calls_of(GameFn::set_render_detail).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::set_render_detail)[0].arguments[0], 1u);
  EXPECT_EQ(kViewDetailLevel.get(), 0) << "the space view's own detail waits for OK";
}

// The first two points lie one pixel outside the switch's sides, the next two on its top and
// bottom rows, and (300, 160) between two switches. The last four miss the selector sideways and
// vertically. The click time equals the clock here, so only the position can be what refuses the
// selector clicks.
TEST_F(ShipViewSettingsTest, ClicksBesideTheSwitchesAndTheSelectorChangeNothing) {
  const std::vector<std::uint32_t> before = screen_values();
  for (const auto& [x, y] : {std::pair{278, 135},
                             {372, 135},
                             {300, 130},
                             {300, 144},
                             {300, 160},
                             {410, 290},
                             {538, 290},
                             {450, 281},
                             {450, 311}}) {
    click_settings(x, y);
    EXPECT_EQ(screen_values(), before) << x << ", " << y;
  }
  EXPECT_EQ(kShadingChoice.get(), 0);
  EXPECT_TRUE(ui_sounds().empty());
}

// An accepted click moves the next allowed time to 72 units after it. The click at 72 is taken, as
// are those at 144 and 216, but 287 is only 71 after 216 and leaves choice 1 standing. The choice
// wraps from 2 to 0.
TEST_F(ShipViewSettingsTest, SelectorStepsRoundTheChoicesAtMostEvery72Units) {
  fake_neighbour(GameFn::ship_view_draw_shading_text);
  struct Case {
    std::uint32_t at;
    std::int32_t choice;
  };
  // Clicks 10 units apart count once; from 72 units on the next counts.
  const Case cases[] = {{kStart, 1},       {kStart + 10, 1},  {kStart + 72, 2},
                        {kStart + 144, 0}, {kStart + 216, 1}, {kStart + 287, 1}};
  // Indexed by the choice: choice 0 clears the drawing flags, 1 gives 0x3000 and 2 gives 0x3800.
  const std::uint32_t flags[] = {0, 0x3000, 0x3800};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at - kStart);
    set_game_clock(c.at);
    click_settings(450, 300);
    EXPECT_EQ(kShadingChoice.get(), c.choice);
    EXPECT_EQ(ShipViewSettings::shading.get(), flags[c.choice]);
    EXPECT_EQ(shadings(), (std::vector<std::uint32_t>{0x3000, flags[c.choice]}))
        << "the viewed ship alone shows it";
  }
  // Of the six clicks two come too early. They neither redraw the text nor sound, which leaves
  // four of each.
  EXPECT_EQ(calls_of(GameFn::ship_view_draw_shading_text).size(), 4u);
  EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>(4, 1)));
}

// A stored time up to 4365 ahead of the clock still holds a click back; from 4366 on it is taken
// as stale and the click counts. With the clock at 40000, 44365 refuses and 44366 lets the choice
// step to 1. Without this limit a time left far ahead would block the selector for as long as the
// clock needs to catch up.
TEST_F(ShipViewSettingsTest, AClickTimeLeftFarFromTheClockIsRenewed) {
  for (const std::int32_t offset : {4366, -4366, 100000}) {
    kShadingChoice.set(0);
    kShadingClickTime.set(static_cast<std::int32_t>(kStart) + offset);
    click_settings(450, 300);
    EXPECT_EQ(kShadingChoice.get(), 1) << offset;
  }
  kShadingChoice.set(0);
  kShadingClickTime.set(static_cast<std::int32_t>(kStart) + 4365);
  click_settings(450, 300);
  EXPECT_EQ(kShadingChoice.get(), 0) << "within reach: the click waits for it";
}

// The background is filled once whatever the choice, so choice 3, which has no lines, still wipes
// the text drawn before it.
TEST_F(ShipViewSettingsTest, ShadingDescriptionShowsTheChoicesLinesOnly) {
  struct Case {
    std::int32_t choice;
    std::vector<std::uint32_t> texts;
  };
  const Case cases[] = {
      {0, {0x4FD5F7, 0x4FD60A}}, {1, {0x4FD61D, 0x4FD630}}, {2, {0x4FD644, 0x4FD658}}, {3, {}}};
  for (const Case& c : cases) {
    kShadingChoice.set(c.choice);
    clear_neighbour_calls();
    game_call<GameFn::ship_view_draw_shading_text>();
    EXPECT_EQ(drawn_texts(), c.texts) << c.choice;
    EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), 1u);
  }
}

// The cases sit on the edges: the buttons end at x 205, 378 and 553, the third begins at 436, and
// the rows run from 358 to 394, both included. A click in a gap or one row outside must answer 0.
TEST_F(ShipViewSettingsTest, ButtonRowAnswersOnlyOnItsThreeButtons) {
  struct Case {
    std::int32_t x, y;
    std::uint32_t closes;
  };
  const Case cases[] = {
      {87, 358, 1},  {205, 394, 1}, {206, 370, 0}, {260, 370, 1}, {378, 370, 1},
      {379, 370, 0}, {435, 370, 0}, {436, 370, 1}, {553, 370, 1}, {554, 370, 0},
      {600, 370, 0}, {100, 357, 0}, {100, 395, 0},
  };
  // Cancel puts back these keys: no two commands share one, OK closes.
  game_call<GameFn::memcpy>(kCommandKeysOnEntry, command_key(0).address(), kCommandKeyTableBytes);
  for (const Case& c : cases) {
    // Calls are not cleared between the cases, so a miss is checked against the counts taken just
    // before it rather than against zero.
    const std::uint32_t saves =
        static_cast<std::uint32_t>(calls_of(GameFn::space_keys_save).size());
    const std::uint32_t sounds = static_cast<std::uint32_t>(ui_sounds().size());
    EXPECT_EQ(click_buttons(c.x, c.y), c.closes) << c.x << ", " << c.y;
    if (c.closes == 0) {
      EXPECT_EQ(calls_of(GameFn::space_keys_save).size(), saves) << c.x << ", " << c.y;
      EXPECT_EQ(ui_sounds().size(), sounds) << c.x << ", " << c.y;
    }
  }
}

// The keys and settings are first moved off their defaults, so a value the button forgot to reset
// would show. The defaults are detail 0, points on, shading 0 and marker 1.
TEST_F(ShipViewSettingsTest, DefaultsKeepTheDefaultKeysAndSettings) {
  command_key(3).set(bindable_code(50));
  kViewDetailLevel.set(1);
  kBackdropPointsOff.set(1);
  kShipShadingFlags.set(0x3800);
  kSelectedShipMarker.set(0);
  ShipViewSettings::detail.set(1);
  ShipViewSettings::points.set(0);
  ShipViewSettings::shading.set(0x3800);
  ShipViewSettings::marker.set(0);

  EXPECT_EQ(click_buttons(100, 370), 1u);
  EXPECT_EQ(command_key(3).get(), bindable_code(3));
  EXPECT_EQ(screen_values(), (std::vector<std::uint32_t>{0, 1, 0, 1}));
  // Points on at the screen becomes 0 in the live "off" value, hence the second 0 beside the
  // screen's 1.
  EXPECT_EQ(live_settings(), (std::vector<std::uint32_t>{0, 0, 0, 1}));
  // Unlike a selector step, which touches the viewed ship alone, the button gives its shading to
  // both ships.
  EXPECT_EQ(shadings(), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(calls_of(GameFn::space_keys_save).size(), 1u);
}

TEST_F(ShipViewSettingsTest, CancelPutsBackTheKeysAndShadingOfTheEntryAndSavesNothing) {
  // The copy has to be taken before the two keys are changed below, because Cancel restores the
  // table from it.
  game_call<GameFn::memcpy>(kCommandKeysOnEntry, command_key(0).address(), kCommandKeyTableBytes);
  kShadingOnEntry.set(0x3000);
  command_key(0).set(bindable_code(60));
  command_key(9).set(bindable_code(61));
  ShipViewSettings::detail.set(1);

  EXPECT_EQ(click_buttons(300, 370), 1u);
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c)
    EXPECT_EQ(command_key(c).get(), bindable_code(c)) << c;
  // The viewed ship came in with 0x3800 and still ends with 0x3000: the shading of the entry goes
  // to both ships. The detail of 1 set on the screen never reaches the live settings.
  EXPECT_EQ(shadings(), (std::vector<std::uint32_t>{0x3000, 0x3000}));
  EXPECT_EQ(live_settings(), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(calls_of(GameFn::space_keys_save).empty());
}

TEST_F(ShipViewSettingsTest, OkKeepsTheScreenValuesUnlessTwoCommandsShareAKey) {
  fake_neighbour(GameFn::ship_view_draw_conflict_row);
  ShipViewSettings::detail.set(1);
  ShipViewSettings::points.set(0);
  ShipViewSettings::shading.set(0x3800);
  ShipViewSettings::marker.set(0x101);  // only its low byte reaches the switch byte
  // Command 5 now shares the key of command 2, which makes OK refuse: it returns 0, leaves the
  // live settings and shadings alone and saves no keys.
  command_key(5).set(command_key(2).get());

  EXPECT_EQ(click_buttons(500, 370), 0u);
  EXPECT_EQ(live_settings(), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(shadings(), (std::vector<std::uint32_t>{0x3000, 0x3800}));
  EXPECT_TRUE(calls_of(GameFn::space_keys_save).empty());
  // Both commands of the clash get a row, the lower one first, so the second call names command 5.
  ASSERT_EQ(calls_of(GameFn::ship_view_draw_conflict_row).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::ship_view_draw_conflict_row)[1].arguments[0], 5u);

  command_key(5).set(bindable_code(5));
  // Clearing the calls makes the sound and the save below belong to the second click alone.
  clear_neighbour_calls();
  EXPECT_EQ(click_buttons(500, 370), 1u);
  // Points 0 turns into an "off" value of 1, and the marker's 0x101 arrives as 1.
  EXPECT_EQ(live_settings(), (std::vector<std::uint32_t>{1, 1, 0x3800, 1}));
  EXPECT_EQ(shadings(), (std::vector<std::uint32_t>{0x3800, 0x3800}));
  EXPECT_EQ(ui_sounds(), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(calls_of(GameFn::space_keys_save).size(), 1u);
}

}  // namespace
