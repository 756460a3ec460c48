/*
 * Clicks on the menu's panel at chosen points and checks the result, the state and the exact list
 * of calls. What a point means depends on the state byte: slot rows and a cancel box in states 1
 * and 3, volume bars in 4, Yes and No boxes in 5 and 6, and nothing in the others tested. Points
 * lie on or next to the edges, because a box is hit only strictly inside them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "game/shell/small_routines.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/menu_controls_test.h"

namespace {

class MenuPanelClick : public MenuControlsTest {
 protected:
  void SetUp() override {
    MenuControlsTest::SetUp();
    // No click here lands on slot 7, so finding 7 afterwards proves that the selection was left
    // alone.
    wr32(kMenuSelectedSlot, 7);
    wr32(kMenuStatusText, 0x4F0340);
  }

  // The volume is a parameter because a click on a volume bar sounds at the level it has just set.
  static RecordedCall panel_click_sound(std::uint32_t volume = kTestSoundVolume) {
    return {GameFn::sound_play, {kPanelClickSound, volume}};
  }
};

// What `menu_cancel_choice` does for the pressed box `item` at x0..y1.
std::vector<RecordedCall> cancel_calls(std::uint32_t item, std::uint32_t x0, std::uint32_t y0,
                                       std::uint32_t x1, std::uint32_t y1) {
  // The pressed picture is drawn, marked and flushed before the short wait, or the player would
  // not see it. Only then are the descriptions reread and the sprite put back to sequence 0. Item
  // 25's picture is expected at 0x00C01900.
  return {{GameFn::get_bundle_item, {kTestBundle, item}},
          {GameFn::draw_picture, {x0, y0, 0x00C00000 + 0x100 * item}},
          {GameFn::mark_rect_dirty, {x0, y0, x1, y1}},
          {GameFn::N_hr_flush, {}},
          {GameFn::wait_tenths, {1}},
          {GameFn::read_save_header, {}},
          {GameFn::sprite_set_sequence, {kTestMenuSprite, 0}}};
}

}  // namespace

TEST_F(MenuPanelClick, ARowIsHitStrictlyBetweenItsTopAndBottom) {
  const std::int32_t first_top = kPanelTop + 18;
  struct Case {
    std::int32_t y;
    std::optional<std::uint32_t> slot;
  };
  // Slot s lies between first_top + 21 * s and the same plus 21, both edges excluded. So 20 still
  // hits slot 0, 21 hits nothing and 22 hits slot 1; the last row ends before 9 * 21 = 189.
  for (const Case& c :
       {Case{first_top, {}}, Case{first_top + 1, 0}, Case{first_top + 20, 0},
        Case{first_top + 21, {}}, Case{first_top + 22, 1}, Case{first_top + 8 * 21 + 1, 8},
        Case{first_top + 9 * 21 - 1, 8}, Case{first_top + 9 * 21, {}}}) {
    SCOPED_TRACE(c.y);
    recorder_.clear();
    wr8(kMenuState, 1);
    wr32(kMenuSelectedSlot, 7);
    // Starts with other bits set, to show that the hit adds bit 4 and keeps them.
    wr32(kTestMenuSprite + 20, 0x2800);
    // x plays no part: far left of the panel.
    EXPECT_EQ(click_panel(0, c.y), -2);
    if (c.slot) {
      EXPECT_EQ(rd32(kMenuSelectedSlot), *c.slot);
      // Choosing a row to load moves on to state 2, where the panel no longer reacts to clicks.
      EXPECT_EQ(rd8(kMenuState), 2);
      EXPECT_EQ(rd32(kTestMenuSprite + 20), 0x2804u);
      EXPECT_EQ(recorder_.calls(),
                (std::vector<RecordedCall>{
                    panel_click_sound(),
                    {GameFn::invalidate_control, {kTestMenuSprite, 4, kTestMenuSprite + 32, 1}}}));
    } else {
      EXPECT_EQ(rd32(kMenuSelectedSlot), 7u);
      EXPECT_EQ(rd8(kMenuState), 1);
      // A miss still makes the click sound but redraws nothing.
      EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{panel_click_sound()}));
    }
  }
}

TEST_F(MenuPanelClick, WhileSavingARowSelectsAndEveryEventRedrawsThePanel) {
  wr8(kMenuState, 3);
  EXPECT_EQ(click_panel(300, row_y(4)), -2);
  EXPECT_EQ(rd32(kMenuSelectedSlot), 4u);
  // Unlike loading, saving stays in its state after a row is chosen, so the player can go on
  // typing or pick another row.
  EXPECT_EQ(rd8(kMenuState), 3);
  EXPECT_EQ(rd32(kMenuStatusText), 0x4F0212u);
  EXPECT_EQ(rd32(kTestPanel + 20) & 4, 4u);
}

TEST_F(MenuPanelClick, AHeldButtonOnlyRestartsTheClick) {
  for (const std::uint8_t state : {1, 3}) {
    recorder_.clear();
    wr8(kMenuState, state);
    // The last argument is the event kind, here that of a held button. The point is on a row, yet
    // the selection stays.
    EXPECT_EQ(click_panel(300, row_y(2), 1), -2);
    EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{panel_click_sound()}));
    EXPECT_EQ(rd32(kMenuSelectedSlot), 7u);
    EXPECT_EQ(rd8(kMenuState), state);
  }
}

TEST_F(MenuPanelClick, TheCancelBoxPutsTheDirectorysDescriptionsBack) {
  for (const std::uint8_t state : {1, 3}) {
    SCOPED_TRACE(static_cast<int>(state));
    recorder_.clear();
    wr8(kMenuState, state);
    // Outside the rows (below the last) and strictly inside the box.
    EXPECT_EQ(click_panel(275, 383), -2);
    std::vector<RecordedCall> expected{panel_click_sound()};
    for (const RecordedCall& call : cancel_calls(25, 274, 269, 364, 384)) expected.push_back(call);
    EXPECT_EQ(recorder_.calls(), expected);
    EXPECT_EQ(rd8(kMenuState), 0);
    EXPECT_EQ(rd32(kMenuStatusText), 0x4F0206u);
  }
  // On its edge nothing happens.
  wr8(kMenuState, 1);
  recorder_.clear();
  // With x equal to the left edge, only the sound remains.
  click_panel(274, 383);
  EXPECT_EQ(rd8(kMenuState), 1);
  EXPECT_EQ(recorder_.calls().size(), 1u);
}

TEST_F(MenuPanelClick, VolumeBarsSetTheirVolumeAndPlayTheClickAtIt) {
  struct Case {
    std::int32_t x, y;
    std::uint32_t music, sound;
    std::uint8_t voices;
    std::vector<RecordedCall> calls;
  };
  // A value that none of the bars' clicks produces, so an untouched music volume can be told from
  // a set one.
  const std::uint32_t before = 1234;
  recorder_.fake(GameFn::debug_printf, 2);
  // Height alone sets the level: y 242 gives 0, 162 gives 16585 and 82 gives 32767, the same on
  // both bars wherever x falls. Music takes x from 335 to 460, sound from 177 to 301. The sound
  // bar also turns the voices setting to 1 at 16585, while at 0 it stays 0.
  for (const Case& c : {
           Case{335, 242, 0, kTestSoundVolume, 0, {panel_click_sound(0)}},
           Case{460, 82, 32767, kTestSoundVolume, 0, {panel_click_sound(32767)}},
           Case{400, 162, 16585, kTestSoundVolume, 0, {panel_click_sound(16585)}},
           Case{334, 162, before, kTestSoundVolume, 0, {}},
           Case{400, 81, before, kTestSoundVolume, 0, {}},
           Case{177,
                162,
                before,
                16585,
                1,
                {panel_click_sound(16585), {GameFn::debug_printf, {0x4F0226, 16585}}}},
           Case{301,
                242,
                before,
                0,
                0,
                {panel_click_sound(0), {GameFn::debug_printf, {0x4F0226, 0}}}},
           Case{302, 162, before, kTestSoundVolume, 0, {}},
       }) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    recorder_.clear();
    wr8(kMenuState, 4);
    // Both volumes and the voices setting are put back for each case, as the clicks change them.
    wr32(kMusicVolumeSetting, before);
    wr32(kSoundVolume, kTestSoundVolume);
    wr8(kVoicesSetting, 0);
    wr8(kMenuSettingsChanged, 0);
    wr32(kTestPanel + 20, 0);
    // Any event kind: a drag too.
    EXPECT_EQ(click_panel(c.x, c.y, 1), -2);
    EXPECT_EQ(rd32(kMusicVolumeSetting), c.music);
    EXPECT_EQ(rd32(kSoundVolume), c.sound);
    EXPECT_EQ(rd8(kVoicesSetting), c.voices);
    EXPECT_EQ(recorder_.calls(), c.calls);
    // Set even when the point misses both bars, and so is the redraw mark; only the sound is left
    // out then.
    EXPECT_EQ(rd8(kMenuSettingsChanged), 1);
    EXPECT_EQ(rd32(kTestPanel + 20), 4u);
  }
}

TEST_F(MenuPanelClick, YesAndNoBoxesOfANewStartAndOfQuitting) {
  struct Case {
    std::uint8_t state;
    std::int32_t x, y;
    std::uint32_t load_result;
    std::int32_t result;
    std::uint8_t state_after;
  };
  // Yes spans 188 to 282 and No 357 to 455, both from y 168 to 185. In state 5 Yes returns what
  // load_game answers: 0xFF2A leaves the state, while 0xFFFFFFFF comes out as -1 and puts the menu
  // in state 1. In state 6 Yes quits with 0x20FE. No leads back to state 0.
  for (const Case& c :
       {Case{5, 189, 169, 0xFF2A, 0xFF2A, 5}, Case{5, 281, 184, 0xFFFFFFFF, -1, 1},
        Case{6, 189, 184, 0, 0x20FE, 6}, Case{5, 358, 169, 0, -2, 0}, Case{6, 454, 184, 0, -2, 0},
        Case{5, 188, 170, 0, -2, 5}, Case{6, 300, 185, 0, -2, 6}}) {
    SCOPED_TRACE(testing::Message() << int{c.state} << ": " << c.x << ", " << c.y);
    recorder_.clear();
    wr8(kMenuState, c.state);
    load_result_ = c.load_result;
    // Values unlike those that quitting writes, so that the checks below can tell the two apart.
    wr32(kTestLocation + kLocationNumber, 42);
    wr32(kTestLocation + kLocationScene, 1);
    wr32(kTestLocation + kLocationArrivalVariant, 3);
    EXPECT_EQ(click_panel(c.x, c.y), c.result);
    EXPECT_EQ(rd8(kMenuState), c.state_after);

    std::vector<RecordedCall> expected{panel_click_sound()};
    // Works out from the point which box was hit; the Yes test gets its y limit in the condition
    // below.
    const bool yes = c.x > 188 && c.x < 282;
    const bool no = c.x > 357 && c.x < 455 && c.y < 185;
    if (yes && c.y < 185) {
      for (const RecordedCall& call :
           std::vector<RecordedCall>{{GameFn::get_bundle_item, {kTestBundle, 27}},
                                     {GameFn::draw_picture, {188, 168, picture(27)}},
                                     {GameFn::mark_rect_dirty, {188, 168, 282, 185}}})
        expected.push_back(call);
      if (c.state == 5) {
        // A new start is asked for as slot 0xFFFFFFFF, and no flush or wait comes before it.
        expected.push_back({GameFn::load_game, {0xFFFFFFFF}});
      } else {
        expected.push_back({GameFn::N_hr_flush, {}});
        expected.push_back({GameFn::wait_tenths, {1}});
      }
    } else if (no) {
      for (const RecordedCall& call : cancel_calls(26, 357, 168, 455, 185))
        expected.push_back(call);
    }
    EXPECT_EQ(recorder_.calls(), expected);
    const bool quit = c.result == 0x20FE;
    // Quitting writes scene 254 and variant 32, the two bytes of its result: 32 * 256 + 254 =
    // 0x20FE.
    EXPECT_EQ(rd32(kTestLocation + kLocationNumber), quit ? 0u : 42u);
    EXPECT_EQ(rd32(kTestLocation + kLocationScene), quit ? 254u : 1u);
    EXPECT_EQ(rd32(kTestLocation + kLocationArrivalVariant), quit ? 32u : 3u);
  }
}

TEST_F(MenuPanelClick, ConfirmingStatesOnlyClickWhileTheButtonIsHeld) {
  for (const std::uint8_t state : {5, 6}) {
    recorder_.clear();
    wr8(kMenuState, state);
    // The point is inside the Yes box, so only the event kind keeps it from being taken as an
    // answer.
    EXPECT_EQ(click_panel(200, 170, 1), -2);
    EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{panel_click_sound()}));
  }
}

TEST_F(MenuPanelClick, IdleChosenAndUnknownStatesIgnoreThePanel) {
  for (const std::uint8_t state : {0, 2, 7, 255}) {
    wr8(kMenuState, state);
    // The first point would hit the cancel box and the next one a row if the state were 1 or 3.
    EXPECT_EQ(click_panel(275, 383), -2);
    EXPECT_EQ(click_panel(300, row_y(3)), -2);
    EXPECT_EQ(rd8(kMenuState), state);
  }
  // The recorder is not cleared between states, so this covers all of them: not even the click
  // sounds.
  EXPECT_TRUE(recorder_.calls().empty());
  EXPECT_EQ(rd32(kMenuSelectedSlot), 7u);
}
