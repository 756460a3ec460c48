// The mode buttons and the screen root's keys: the buttons drawn with the
// current mode selected, a press selecting its mode (walk where walking is
// off becoming use), the redraw's direct call keeping the mode, and the
// keys: the lock, letters through the library's class table, Esc, space,
// backspace, the right button's step through the game's case table and a
// mode outside the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/panel_test.h"

namespace {

// SetUp writes the class of character c at byte c + 1 of this table, so 'a' (0x61) has its class
// at offset 0x62. Drop the shift by one and each letter gets its neighbour's class.
constexpr std::uint32_t kClassTable = 0x502880;
// Four 32-bit code addresses indexed by the current mode: mode 2 reads 0x439078 + 8 = 0x439080.
constexpr std::uint32_t kRightButtonTable = 0x439078;
constexpr std::uint32_t kLowerCaseClass = 0x40;

// Starts each test in mode 0 with both tables filled, so the handlers read known data. The modes
// are 0 look, 1 walk, 2 talk and 3 use, and the same numbers index the buttons and the right
// button's table.
class PanelModes : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    kLocationPanelMode.set(0);
    // The library's classes of the lower-case letters.
    for (std::uint32_t c = 'a'; c <= 'z'; ++c) wr8(kClassTable + c + 1, kLowerCaseClass);
    // The game's table: look steps to walk, walk to talk, talk to use, use
    // to look.
    for (const auto& [mode, body] :
         {std::pair{0u, GameFn::location_key_case_walk}, {1u, GameFn::location_key_case_talk},
          {2u, GameFn::location_key_case_use}, {3u, GameFn::location_key_case_look}})
      wr32(kRightButtonTable + 4 * mode, guest_address_of(body));
  }

  void set_walking_off(bool off) { wr8(kLocation + kLocationWalkingOff, off ? 1 : 0); }
  // The pointer (150, 430) lies inside button 3's rectangle whatever value is passed. The cases
  // that expect mode 1 or 2 therefore also show that the pointer's position does not choose the
  // mode.
  std::int32_t press_mode_button(std::uint32_t value) {
    return static_cast<std::int32_t>(game_call<GameFn::mode_button_click>(
        mode_button_control(value), entry(kMouseEventHandler, value), mouse_event(150, 430)));
  }
  std::int32_t key(std::uint32_t code) {
    return static_cast<std::int32_t>(game_call<GameFn::location_key_command>(
        kLocationScreenRoot.get(), entry(kKeyHandler), key_event(code)));
  }
  // Goes through the same command as key(); the handler kind in the entry is what tells a right
  // press from a key.
  std::int32_t right_button() {
    return static_cast<std::int32_t>(game_call<GameFn::location_key_command>(
        kLocationScreenRoot.get(), entry(kRightPressHandler, 255), mouse_event(300, 200)));
  }

  // Each button drawn at its corner, the mode's selected, and marked dirty.
  void expect_buttons_drawn(std::int8_t mode) {
    // Pictures and dirty marks are kept by two separate recorders, so the order of the buttons is
    // checked within each list but not how drawing and marking interleave.
    std::vector<RecordedCall> draws, dirty;
    for (std::uint32_t n = 0; n < 4; ++n) {
      const UiControl button(mode_button_control(n));
      // Widens with the sign kept, as a recorded argument is a 32-bit word: -1 becomes 0xFFFFFFFF,
      // not 0xFFFF.
      const auto word = [](std::int16_t value) { return static_cast<std::uint32_t>(value); };
      draws.push_back({GameFn::draw_picture,
                       {word(button.left().get()), word(button.top().get()),
                        static_cast<std::int32_t>(n) == mode ? selected_picture(n)
                                                             : normal_picture(n)}});
      dirty.push_back({GameFn::mark_rect_dirty,
                       {word(button.left().get()), word(button.top().get()),
                        word(button.right().get()), word(button.bottom().get())}});
    }
    EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture), draws);
    EXPECT_EQ(calls_.calls_of(GameFn::mark_rect_dirty), dirty);
  }
  // The mode shown: the buttons drawn, the cursor stack emptied and the
  // mode's cursor set.
  void expect_mode_shown(std::int8_t mode) {
    expect_buttons_drawn(mode);
    // The depth changes through the faked push_pop_cursor. A caller must set it above zero
    // beforehand for this to prove that the stack was emptied.
    EXPECT_EQ(cursor_depth_, 0);
    EXPECT_EQ(calls_.calls_of(GameFn::set_cursor_kind),
              (std::vector<RecordedCall>{
                  {GameFn::set_cursor_kind, {static_cast<std::uint32_t>(mode), 0}}}));
  }
  // The checks compare whole lists of calls, so a loop has to empty both recorders before each
  // case or the calls of the case before would be counted too.
  void clear_calls() {
    calls_.clear();
    pictures_.clear();
  }
};

TEST_F(PanelModes, DrawingTheButtonsSelectsTheCurrentModesPictureAndMarksEachButton) {
  kLocationPanelMode.set(2);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::draw_mode_buttons>(0, 0, 0)), -1);
  expect_buttons_drawn(2);
}

// One row of the button test. The button value is used only when pressed is true; put_back says
// whether the held item must return to the row.
struct ModeButtonCase {
  const char* name;
  bool pressed;  // else the direct call with three zeros
  std::uint32_t button;
  std::int8_t before;
  bool walking_off;
  std::int8_t after;
  bool put_back;
};

TEST_F(PanelModes, APressSelectsItsModeAndTheDirectCallKeepsIt) {
  // The item stays in hand exactly where the final mode is use. Walk pressed with walking off
  // shows it: value 1 ends as mode 3, and the item is kept just as if use had been pressed.
  const ModeButtonCase cases[] = {
      {"talk pressed", true, 2, 0, false, 2, true},
      {"use pressed keeps the held item", true, 3, 0, false, 3, false},
      {"walk pressed", true, 1, 3, false, 1, true},
      {"walk pressed where walking is off", true, 1, 0, true, 3, false},
      {"direct call keeps talk", false, 0, 2, false, 2, true},
      {"direct call keeps use", false, 0, 3, false, 3, false},
      {"direct call turns walk into use", false, 0, 1, true, 3, false},
  };
  for (const ModeButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_calls();
    // Set again for each case, because a case that puts the item back leaves nothing held for the
    // next one.
    hold_item(1);
    cursor_depth_ = 2;
    kLocationPanelMode.set(c.before);
    set_walking_off(c.walking_off);
    // The direct call passes no control, entry or event, so the stored mode is all it has to go
    // by.
    const std::int32_t result =
        c.pressed ? press_mode_button(c.button)
                  : static_cast<std::int32_t>(game_call<GameFn::mode_button_click>(0, 0, 0));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(kLocationPanelMode.get(), c.after);
    expect_mode_shown(c.after);
    if (c.put_back) {
      expect_put_back(1);
    } else {
      EXPECT_NE(kLocationHeldItem.get(), 0u);
      EXPECT_TRUE(calls_.calls_of(GameFn::sprite_show).empty());
    }
  }
}

// Shared by the key test and the right button test; the latter leaves code at 0 because a right
// press carries none.
struct KeyCase {
  const char* name;
  std::uint32_t code;
  std::int8_t before;
  bool walking_off;
  std::int8_t after;
  bool put_back;
};

// Keys differ from buttons in two ways. W with walking off leaves the mode alone (2 stays 2)
// instead of turning into use, and U puts the held item back where the use button keeps it. A key
// without a mode keeps the item only in use mode.
TEST_F(PanelModes, LettersSelectTheirModesAndEveryOtherKeyShowsTheModeAgain) {
  const KeyCase cases[] = {
      {"W", 'W', 0, false, 1, true},
      {"w through the class table", 'w', 0, false, 1, true},
      {"W where walking is off", 'W', 2, true, 2, true},
      {"L", 'L', 3, false, 0, true},
      {"t", 't', 3, false, 2, true},
      {"U puts the held item back", 'U', 0, false, 3, true},
      {"u in use mode still puts it back", 'u', 3, false, 3, true},
      {"a key without a mode", 'x', 3, false, 3, false},
      {"a code above a byte", 0x157, 1, false, 1, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_calls();
    hold_item(2);
    cursor_depth_ = 3;
    kLocationPanelMode.set(c.before);
    set_walking_off(c.walking_off);
    EXPECT_EQ(key(c.code), -2);
    EXPECT_EQ(kLocationPanelMode.get(), c.after);
    expect_mode_shown(c.after);
    if (c.put_back) {
      expect_put_back(2);
    } else {
      EXPECT_NE(kLocationHeldItem.get(), 0u);
    }
    // Label and cursor worked out again as for a pointer at (0, 0).
    const std::vector<RecordedCall> hovers = calls_.calls_of(GameFn::hover_location_view);
    // An assertion that stops the test, since the next lines index the first element.
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].arguments[0], kLocationScreenRoot.get());
    EXPECT_EQ(UiHandler(hovers[0].arguments[1]).kind().get(), kKeyHandler);
    // Hovering must come last among the calls in calls_, after the mode and cursor are settled.
    // Pictures are recorded elsewhere and take no part in this order.
    EXPECT_EQ(called().back(), GameFn::hover_location_view);
  }
}

TEST_F(PanelModes, TheHoverAfterAKeySeesAPointerAtTheCorner) {
  std::vector<std::int32_t> pointer;
  // The coordinates are copied out while the call is running, as an event built on the stack need
  // not outlive it.
  calls_.fake(GameFn::hover_location_view, 3, [&pointer](const RecordedCall& call) {
    pointer = {UiEvent(call.arguments[2]).mouse_x().get(), UiEvent(call.arguments[2]).mouse_y().get()};
    return 0xFFFFFFFFu;
  });
  // Stack below the handler left dirty, as earlier calls leave it.
  for (std::uint32_t i = 4; i <= 256; i += 4) wr32(g_cpu.esp - i, 0x55555555u);
  // With 64 words below the stack pointer filled, a coordinate the handler forgot to write there
  // would read 0x55555555 instead of 0.
  key('T');
  EXPECT_EQ(pointer, (std::vector<std::int32_t>{0, 0}));
}

TEST_F(PanelModes, EscRunsTheGameMenuAndAnswersItsResult) {
  // The menu's answer must come back in full width: 0x0300 would turn into 0 if cut to a byte, and
  // 0xFFFFFFFE is -2 as a signed number.
  for (const std::uint32_t menu : {255u, 0x0300u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(menu);
    clear_calls();
    calls_.fake(GameFn::open_game_menu, 3, [menu](const RecordedCall&) { return menu; });
    kLocationPanelMode.set(1);
    EXPECT_EQ(key(27), static_cast<std::int32_t>(menu));
    EXPECT_EQ(called(), std::vector<GameFn>{GameFn::open_game_menu});
    EXPECT_EQ(kLocationPanelMode.get(), 1);
  }
}

TEST_F(PanelModes, SpaceMovesToTheNextCharacterAndBackspaceReplaysTheVoices) {
  EXPECT_EQ(key(' '), -2);
  // The whole list is compared, so space may not set the cursor, mark the buttons or hover as a
  // letter does.
  EXPECT_EQ(calls_.calls(), (std::vector<RecordedCall>{{GameFn::refresh_location_objects, {1}}}));
  clear_calls();
  EXPECT_EQ(key(8), -2);
  EXPECT_EQ(called(), std::vector<GameFn>{GameFn::dialogue_play_voice});
  EXPECT_TRUE(pictures_.calls().empty());
}

TEST_F(PanelModes, WhileThePanelIsLockedEveryKeyAndRightPressIsTakenAndIgnored) {
  const std::uint32_t tick = make_control(kScreenRoot, 0, 0, 0, 0);
  kLocationTickControl.set(tick);
  // The lock is a bit in the tick control's flags, so a control has to exist and be registered
  // before the panel can be locked.
  wr8(tick + kLocationTickControlFlags, kLocationPanelLockBit);
  hold_item(0);
  // Esc, space, backspace, 'W' and 'x': one of each kind of key, so the lock has to be tested
  // before any of their branches.
  for (const std::uint32_t code : {27u, 32u, 8u, 87u, 120u}) EXPECT_EQ(key(code), -2);
  EXPECT_EQ(right_button(), -2);
  EXPECT_TRUE(calls_.calls().empty());
  EXPECT_TRUE(pictures_.calls().empty());
  EXPECT_EQ(kLocationPanelMode.get(), 0);
}

TEST_F(PanelModes, TheRightButtonStepsThroughTheModesByTheGamesTable) {
  // With walking off, look steps on to talk (0 to 2), unlike the walk button, which gives use.
  // Stepping into use also puts the item back, which pressing the use button does not.
  const KeyCase cases[] = {
      {"look to walk", 0, 0, false, 1, true},
      {"look to talk where walking is off", 0, 0, true, 2, true},
      {"walk to talk", 0, 1, false, 2, true},
      {"talk to use", 0, 2, false, 3, true},
      {"use to look", 0, 3, false, 0, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_calls();
    hold_item(0);
    kLocationPanelMode.set(c.before);
    set_walking_off(c.walking_off);
    EXPECT_EQ(right_button(), -2);
    EXPECT_EQ(kLocationPanelMode.get(), c.after);
    expect_mode_shown(c.after);
    expect_put_back(0);
  }
}

TEST_F(PanelModes, TheRightButtonInAModeOutsideTheTableChangesNothing) {
  // Without a range check, mode 7 would read 0x439078 + 28 = 0x439094, past the four entries, and
  // continue at whatever address lies there.
  kLocationPanelMode.set(7);
  hold_item(0);
  EXPECT_EQ(right_button(), -2);
  EXPECT_EQ(kLocationPanelMode.get(), 7);
  EXPECT_TRUE(calls_.calls().empty());
  EXPECT_TRUE(pictures_.calls().empty());
}

TEST_F(PanelModes, ATableEntryThatNamesNoCaseContinuesAtItsAddress) {
  int entered = 0;
  // The routine counts its entries through a reference to the local above, so it may only run
  // while this test does.
  const std::uint32_t own_code = routine([&entered](std::uint32_t, std::uint32_t, std::uint32_t) {
    ++entered;
    return -2;
  });
  // Replaces talk's entry. The handler has to follow the address now in the table, not assume the
  // known case for mode 2; the mode staying 2 shows that the usual step to use did not run.
  wr32(kRightButtonTable + 4 * 2, own_code);
  kLocationPanelMode.set(2);
  EXPECT_EQ(right_button(), -2);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(kLocationPanelMode.get(), 2);
  EXPECT_TRUE(pictures_.calls().empty());
}

}  // namespace
