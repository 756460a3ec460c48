// The game-menu button, the label line, the cursor push and pop of the
// panel's areas and the 0x7002 control's confirmation: results, the music
// flags after the menu, the held item shown again first, the sound loaded
// once, the box's answers and its missing block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_music.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/records/sound_entry.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/panel_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kConfirmSoundName = 0x4F3F82;
constexpr std::uint32_t kConfirmText = 0x4F3FB3;
constexpr std::uint32_t kConfirmLabels = 0x559780;
// Differs from the actor value -1 that the confirmation fixture writes, so a test can see the
// click make this character the actor.
constexpr std::int32_t kPlayer = 3;

using PanelHandlers = PanelTest;

// Comparing the returned strings with an empty list, rather than counting them, makes a failure
// print what is unbound. The list is kept by hand, so a new panel handler is checked here only
// once it is added.
TEST_F(PanelHandlers, EveryPanelHandlerIsBoundTheRightButtonsCasesAmongThem) {
  using enum GameFn;
  const GameFn functions[] = {
      set_walk_mode_enabled, draw_slider_knob,       update_slider_knob,         open_game_menu,
      panel_confirm_click,   draw_mode_buttons,      mode_button_click,          draw_panel_label,
      control_cursor_enter_leave, location_key_command, location_key_case_use,
      location_key_case_walk, location_key_case_talk, location_key_case_look};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// One answer of the faked menu and what the button makes of it. `result` is the 32-bit answer read
// as signed, and `flags_cleared` speaks of the `started` and `pending` flags only.
struct MenuCase {
  std::uint32_t menu;
  std::uint8_t sound_on;
  std::int32_t result;
  bool flags_cleared;
};

// Answers 0, 7 and 254 become -2, while 255 and the larger ones pass unchanged, 0xFFFFFFFF reading
// as -1. The flags are cleared only for exactly 255 with the sound off. 0xFFFFFFFF also ends in
// the byte 0xFF and must leave them alone, so the whole word has to be compared, not its low byte.
TEST_F(PanelHandlers, TheGameMenuPassesOnLeavingResultsAndClearsTheMusicFlagsWithoutSound) {
  const MenuCase cases[] = {
      {255, 0, 255, true},      {255, 1, 255, false},      {0x0300, 0, 0x0300, false},
      {0x01FE, 0, 0x01FE, false}, {0xFFFFFFFF, 0, -1, false}, {254, 0, -2, false},
      {0, 0, -2, false},        {7, 1, -2, false},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.menu);
    menu_result_ = c.menu;
    wr8(kSoundEffectsOn, c.sound_on);
    // Sets four one-byte flags to 1 in one write, again for each case. Without it the flags
    // cleared by the first case would still be 0 in the second, which expects them kept.
    wr32(0x60FD84, 0x01010101u);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::open_game_menu>()), c.result);
    EXPECT_EQ(LocationMusicFlags::started.get(), c.flags_cleared ? 0 : 1);
    EXPECT_EQ(LocationMusicFlags::pending.get(), c.flags_cleared ? 0 : 1);
    EXPECT_EQ(LocationMusicFlags::arrival_playing.get(), 1);
    EXPECT_EQ(rd8(0x60FD84), 1);
  }
  EXPECT_EQ(calls_.calls_of(GameFn::run_game_menu).back(), (RecordedCall{GameFn::run_game_menu, {1}}));
}

// The recorded order is what matters here: the sprite is shown and the cursor set before the menu
// runs, so the menu never starts with an item still held.
TEST_F(PanelHandlers, TheGameMenuShowsAHeldItemAgainAndRestoresTheCursorFirst) {
  hold_item(1);
  game_call<GameFn::open_game_menu>();
  expect_put_back(1);
  EXPECT_EQ(called(), (std::vector<GameFn>{GameFn::sprite_show, GameFn::cursor_from_sprite_frame,
                                           GameFn::run_game_menu}));
}

// The fill takes the control's own rectangle, 0, 402 to 409, 418, and comes first in both halves.
// With a label address of 0 the handler stops after that clear, which also wipes a label drawn
// earlier. With a label, the font change sits between saving and restoring the text state, so it
// does not reach later drawing.
TEST_F(PanelHandlers, TheLabelLineIsClearedAndShowsTheSliderLabelWhenThereIsOne) {
  const std::uint32_t line = make_control(kScreenRoot, 0, 402, 409, 418);
  redraw();
  const RecordedCall clear = {GameFn::fill_screen_rect, {0, 402, 409, 418, 128}};
  kLocationSliderLabel.set(0);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::draw_panel_label>(line, 0u, 0u)), -1);
  EXPECT_EQ(calls_.calls(), std::vector<RecordedCall>{clear});

  calls_.clear();
  kLocationSliderLabel.set(0x4F3F52);
  game_call<GameFn::draw_panel_label>(line, 0u, 0u);
  EXPECT_EQ(calls_.calls(), (std::vector<RecordedCall>{clear,
                                                       {GameFn::save_text_state, {}},
                                                       {GameFn::select_font, {2}},
                                                       {GameFn::draw_text, {0, 402, 0x4F3F52}},
                                                       {GameFn::restore_text_state, {}}}));
}

// The push passes 1 and the pop 0, the reverse of the second arguments given to the two entries,
// so a handler that merely passed that value on would fail. The second pointer position, y 300,
// lies above the area's top edge at 400. Both calls answer -1.
TEST_F(PanelHandlers, EnteringPushesTheCursorAndLeavingPopsIt) {
  const std::uint32_t area = make_control(kScreenRoot, 0, 400, 241, 479);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::control_cursor_enter_leave>(
                area, entry(kEnterHandler, 0), mouse_event(5, 405))),
            -1);
  EXPECT_EQ(cursor_depth_, 1);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::control_cursor_enter_leave>(
                area, entry(kLeaveHandler, 1), mouse_event(5, 300))),
            -1);
  EXPECT_EQ(calls_.calls(), (std::vector<RecordedCall>{{GameFn::push_pop_cursor, {1}},
                                                       {GameFn::push_pop_cursor, {0}}}));
}

// Starts each test with the switch on, no sound loaded, and a player character who is not yet the
// actor: actor -1 and record 0. A test can therefore tell whether a click loaded the sound or
// changed the actor.
class PanelConfirm : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    kLocationPanelSwitch.set(1);
    kLocationSoundEntries[0].set(0);
    kLocationPlayerCharacter.set(kPlayer);
    wr32(kLocation + kLocationActor, 0xFFFFFFFFu);
    wr32(kLocation + kLocationActorRecord, 0);
  }
  std::int32_t click() {
    return static_cast<std::int32_t>(
        game_call<GameFn::panel_confirm_click>(0u, entry(kMouseEventHandler), mouse_event(200, 440)));
  }
};

// The switch is tested before anything else: not even the sound is loaded, and -1 leaves the press
// to others.
TEST_F(PanelConfirm, WhileItsSwitchIsOffThePressGoesOn) {
  kLocationPanelSwitch.set(0);
  EXPECT_EQ(click(), -1);
  EXPECT_TRUE(calls_.calls().empty());
}

TEST_F(PanelConfirm, TheFirstButtonActsOnTheObjectThroughThePlayerCharacterAndEndsTheLoop) {
  // Counted before the click, so that the same count at the end shows the block allocated for the
  // box was released again.
  const std::size_t blocks = live_heap_blocks().size();
  box_answer_ = 0;
  EXPECT_EQ(click(), 0);
  EXPECT_EQ(kLocationSoundEntries[0].get(), kConfirmSound);
  const std::vector<RecordedCall> opened = calls_.calls_of(GameFn::open_message_box);
  ASSERT_EQ(opened.size(), 1u);
  // The box's address is known only once it is allocated, so it is taken from the recorded opening
  // and then required in the run and the close as well.
  const std::uint32_t box = opened[0].arguments[0];
  EXPECT_NE(box, 0u);
  EXPECT_EQ(opened[0].arguments,
            (std::vector<std::uint32_t>{box, 320, 200, kConfirmText, kConfirmLabels, 0x7002, 0}));
  // The action comes after the box is closed. The filter leaves out the volume query and the
  // allocation, which the test without a block lists in full.
  EXPECT_EQ(calls_.calls_among({GameFn::sound_load, GameFn::sound_play, GameFn::run_modal_dialog,
                                GameFn::close_message_box, GameFn::object_do_action}),
            (std::vector<RecordedCall>{
                {GameFn::sound_load, {kConfirmSoundName, 0, 0}},
                {GameFn::sound_play, {kConfirmSound, kSoundVolume}},
                {GameFn::run_modal_dialog, {box, 1}},
                {GameFn::close_message_box, {box, 0}},
                {GameFn::object_do_action,
                 {resolved(0x7002), 0, kPlayer, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}}}));
  // The click turned the actor from -1 into the player character and filled the record to match.
  // Both must change together, since one is the id and the other the object it resolves to.
  EXPECT_EQ(rds32(kLocation + kLocationActor), kPlayer);
  EXPECT_EQ(rd32(kLocation + kLocationActorRecord), resolved(kPlayer));
  EXPECT_EQ(live_heap_blocks().size(), blocks);
}

// The first click fills the sound entry and the next two find it filled, which gives one load but
// three plays. The box is closed after each answer, and the actor stays at -1 because no action is
// done.
TEST_F(PanelConfirm, AnyOtherAnswerTakesThePressAndTheSoundIsLoadedOnce) {
  for (const std::uint32_t answer : {1u, 2u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(answer);
    box_answer_ = answer;
    EXPECT_EQ(click(), -2);
  }
  EXPECT_EQ(calls_.calls_of(GameFn::sound_load).size(), 1u);
  EXPECT_EQ(calls_.calls_of(GameFn::sound_play).size(), 3u);
  EXPECT_EQ(calls_.calls_of(GameFn::close_message_box).size(), 3u);
  EXPECT_TRUE(calls_.calls_of(GameFn::object_do_action).empty());
  EXPECT_EQ(rds32(kLocation + kLocationActor), -1);
}

// The answer 0 would lead to the action if the dialog loop ran, so -2 and the short call list show
// that the handler stops at the failed allocation. The sound still plays, as it comes before the
// box.
TEST_F(PanelConfirm, WithoutABlockForTheBoxNoBoxOpensAndThePressIsTaken) {
  calls_.fake(GameFn::mem_alloc_2, 3, [](const RecordedCall&) { return 0u; });
  box_answer_ = 0;
  EXPECT_EQ(click(), -2);
  EXPECT_EQ(called(), (std::vector<GameFn>{GameFn::sound_load, GameFn::get_sound_volume,
                                           GameFn::sound_play, GameFn::mem_alloc_2}));
}

}  // namespace
