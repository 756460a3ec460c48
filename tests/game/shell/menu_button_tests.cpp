/*
 * Presses the menu's buttons by calling their handlers directly and checks what they leave behind:
 * the result, the menu state, the status text, the settings and the recorded calls to neighbours.
 * State buttons replace the menu state, option buttons step a setting and exchange their own
 * pictures, and the resume button ends the menu. Each loop resets the guest words it later checks,
 * since the cases share one fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/menu_controls_test.h"

namespace {

using MenuButtons = MenuControlsTest;

struct StateButtonCase {
  GameFn handler;
  std::uint8_t state_before;
  std::uint32_t status_text, sequence;
  std::uint8_t state;
  std::int32_t result;
  bool redraws_panel;
};

}  // namespace

TEST_F(MenuButtons, StateButtonsClickShowTheirStatusAndSequenceAndReplaceAnyState) {
  // The state before differs from the state after in each case, so the store is visible. The
  // volume button has two cases because it toggles: from state 6 it goes to 4, from 4 back to 0
  // with another text and sequence 0.
  for (const StateButtonCase& c :
       {StateButtonCase{GameFn::menu_load_button, 3, 0x4F01DE, 1, 1, -1, false},
        StateButtonCase{GameFn::menu_save_button, 1, 0x4F01F2, 2, 3, -2, true},
        StateButtonCase{GameFn::menu_restart_button, 0, 0x4F01A5, 3, 5, -1, false},
        StateButtonCase{GameFn::menu_quit_button, 4, 0x4F01B4, 4, 6, -1, false},
        StateButtonCase{GameFn::menu_volume_button, 6, 0x4F01BE, 5, 4, -1, false},
        StateButtonCase{GameFn::menu_volume_button, 4, 0x4F01D2, 0, 0, -1, false}}) {
    SCOPED_TRACE(static_cast<int>(c.state_before));
    recorder_.clear();
    wr8(kMenuState, c.state_before);
    // The panel starts without bit 4, so a redraw request shows as 0x404; the save button is the
    // one expected to make it.
    wr32(kTestPanel + 20, 0x400);
    EXPECT_EQ(handle(c.handler, 0x00B09000, 3), c.result);
    // The whole call list is compared, so the sound must come before the sequence and no other
    // recorded neighbour may be called.
    EXPECT_EQ(
        recorder_.calls(),
        (std::vector<RecordedCall>{{GameFn::sound_play, {kStateClickSound, kTestSoundVolume}},
                                   {GameFn::sprite_set_sequence, {kTestMenuSprite, c.sequence}}}));
    EXPECT_EQ(rd32(kMenuStatusText), c.status_text);
    EXPECT_EQ(rd8(kMenuState), c.state);
    EXPECT_EQ(rd32(kTestPanel + 20), c.redraws_panel ? 0x404u : 0x400u);
  }
}

TEST_F(MenuButtons, VolumeButtonTwiceReturnsToIdle) {
  // The first press must find a state other than 4, or it would switch the volume state off
  // instead of on.
  handle(GameFn::menu_volume_button, 0x00B09000, 3);
  EXPECT_EQ(rd8(kMenuState), 4);
  handle(GameFn::menu_volume_button, 0x00B09000, 3);
  EXPECT_EQ(rd8(kMenuState), 0);
  EXPECT_EQ(rd32(kMenuStatusText), 0x4F01D2u);
}

TEST_F(MenuButtons, OptionButtonsStepTheirSettingAndExchangeTheirPictures) {
  struct Case {
    GameFn handler;
    std::uint32_t button, setting;
    bool byte_setting;
    std::vector<std::uint32_t> values;          // after each press
    std::vector<std::uint32_t> first_pictures;  // shown after each press
  };
  for (const Case& c : {Case{GameFn::menu_level_option_button,
                             kTestLevelButton,
                             kMenuLevelSetting,
                             false,
                             {1, 2, 0, 1},
                             {8, 10, 6, 8}},
                        Case{GameFn::menu_switch_option_button,
                             kTestSwitchButton,
                             kMenuSwitchSetting,
                             true,
                             {1, 0, 1},
                             {14, 12, 14}}}) {
    wr32(c.setting, 0);
    // Pictures 0 and 1 belong to neither button's settings, so even the first press must visibly
    // replace them.
    wr32(c.button + 56, picture(0));
    wr32(c.button + 60, picture(1));
    wr32(c.button + 64, picture(28));
    for (std::size_t press = 0; press < c.values.size(); ++press) {
      SCOPED_TRACE(press);
      recorder_.clear();
      // Cleared before each press, so that every single press has to report the change.
      wr8(kMenuSettingsChanged, 0);
      EXPECT_EQ(handle(c.handler, c.button, 3), -2);
      // The switch setting is one byte wide; reading four would take in its neighbours.
      EXPECT_EQ(c.byte_setting ? rd8(c.setting) : rd32(c.setting), c.values[press]);
      const std::uint32_t first = c.first_pictures[press];
      EXPECT_EQ(rd32(c.button + 56), picture(first));
      EXPECT_EQ(rd32(c.button + 60), picture(first + 1));
      EXPECT_EQ(rd32(c.button + 64), picture(28));
      EXPECT_EQ(rd8(kMenuSettingsChanged), 1);
      EXPECT_EQ(
          recorder_.calls_of(GameFn::sound_play),
          (std::vector<RecordedCall>{{GameFn::sound_play, {kOptionClickSound, kTestSoundVolume}}}));
      // A second exchange with the same variables would put the old pictures back, so exactly one
      // is expected per press.
      EXPECT_EQ(recorder_.calls_of(GameFn::control_get_values).size(), 1u);
    }
  }
}

TEST_F(MenuButtons, ResumeClosesTheMenuWithZero) {
  // The result 0 sets this button apart from the others tested here, which return -1 or -2.
  EXPECT_EQ(handle(GameFn::menu_resume_button, 0x00B09000, 3), 0);
  EXPECT_EQ(
      recorder_.calls(),
      (std::vector<RecordedCall>{{GameFn::sound_play, {kOptionClickSound, kTestSoundVolume}}}));
}
