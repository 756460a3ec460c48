/*
 * Presses single keys on the menu and checks the description, the state and the calls that follow.
 * The fixture starts out saving, with the fifth slot chosen, because only then do keys other than
 * Escape have an effect. A result of 0 closes the menu; -2 means the key is used up and the menu
 * stays open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/menu_controls_test.h"
#include "tests/game/support/character_class_table.h"

namespace {

// The library's table puts space, the visible ASCII characters and one byte
// above 127 in the printable class.
class MenuKeys : public MenuControlsTest {
 protected:
  void SetUp() override {
    MenuControlsTest::SetUp();
    poke_printable_classes(kPrintableHighByte);
    wr8(kMenuState, 3);
    // Slots count from 0 and descriptions from 1, so the tests expect "Slot 5" here.
    wr32(kMenuSelectedSlot, 4);
  }
  // Its neighbour 0xEA is not in the class, which shows that the table decides and not the byte's
  // high bit.
  static constexpr std::uint32_t kPrintableHighByte = 0xE9;
};

}  // namespace

TEST_F(MenuKeys, EscapeClosesTheMenuInEveryStateAndSavesNothing) {
  for (std::uint8_t state = 0; state <= 6; ++state) {
    wr8(kMenuState, state);
    EXPECT_EQ(press_key(27), 0);
  }
  // Escape while saving neither changes the description nor calls save_game.
  EXPECT_EQ(description(4), "Slot 5");
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(MenuKeys, OutsideSavingKeysChangeNothing) {
  for (const std::uint8_t state : {0, 1, 2, 4, 5, 6}) {
    wr8(kMenuState, state);
    for (const std::uint8_t key : {std::uint8_t{'a'}, std::uint8_t{8}, std::uint8_t{13}})
      EXPECT_EQ(press_key(key), -2);
  }
  EXPECT_EQ(description(4), "Slot 5");
  EXPECT_TRUE(recorder_.calls().empty());
  // The panel is not marked for redrawing either.
  EXPECT_EQ(rd32(kTestPanel + 20), 0u);
}

TEST_F(MenuKeys, TypingEditsTheChosenDescriptionWithinItsRules) {
  struct Case {
    std::string before;
    std::uint8_t key;
    std::uint32_t width;  // what the description measures
    std::string after;
  };
  // The limits sit side by side: a width of 256 still takes a key and 257 does not; 29 characters
  // grow to 30, and 30 stay. Backspace on an empty description leaves it empty.
  for (const Case& c : {
           Case{"Slot 5", 'x', 0, "Slot 5x"},
           Case{"Slot 5", ' ', 256, "Slot 5 "},
           Case{"Slot 5", 'x', 257, "Slot 5"},
           Case{std::string(29, 'a'), 'b', 0, std::string(29, 'a') + "b"},
           Case{std::string(30, 'a'), 'b', 0, std::string(30, 'a')},
           Case{"Slot 5", kPrintableHighByte, 0, "Slot 5\xE9"},
           Case{"Slot 5", 0xEA, 0, "Slot 5"},
           Case{"Slot 5", 9, 0, "Slot 5"},
           Case{"Slot 5", 0x7F, 0, "Slot 5"},
           Case{"Slot 5", 8, 0, "Slot "},
           Case{"", 8, 0, ""},
       }) {
    SCOPED_TRACE(testing::Message() << "key " << int{c.key} << " after \"" << c.before << "\"");
    // The table holds one four-byte address per slot, so offset 16 is slot 4.
    poke_text(rd32(kSaveDescriptionTable + 16), c.before);
    measured_width_ = c.width;
    wr32(kTestPanel + 20, 0x400);
    EXPECT_EQ(press_key(c.key), -2);
    EXPECT_EQ(description(4), c.after);
    // Bit 4 is added and 0x400 kept, and this happens even when the key was refused.
    EXPECT_EQ(rd32(kTestPanel + 20), 0x404u);
  }
}

TEST_F(MenuKeys, TheExcludedCharactersAreRefused) {
  for (const std::uint8_t key : {'@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'}) {
    EXPECT_EQ(press_key(key), -2);
    EXPECT_EQ(description(4), "Slot 5");
  }
  // These are neighbours of the refused characters, such as "?" and "A" on either side of "@". All
  // six are appended, as nothing resets the text between keys.
  for (const std::uint8_t key : {'?', 'A', 'Z', '_', 'a', 'z'}) press_key(key);
  EXPECT_EQ(description(4), "Slot 5?AZ_az");
}

TEST_F(MenuKeys, TheWidthIsMeasuredBeforeAppending) {
  press_key('x');
  // The length passed is 6, that of "Slot 5" without the new "x". The limit therefore applies to
  // the text before the key, and the result may be one character wider.
  EXPECT_EQ(
      recorder_.calls_of(GameFn::measure_text),
      (std::vector<RecordedCall>{{GameFn::measure_text, {rd32(kSaveDescriptionTable + 16), 6}}}));
}

TEST_F(MenuKeys, EnterSavesTheChosenSlotAndClosesTheMenu) {
  EXPECT_EQ(press_key(13), 0);
  // The whole list is compared, so a successful save must not reread the directory or redraw.
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::save_game, {4}}}));
}

// The player is told on the menu's status line, with the slot directory's
// descriptions back, and goes on from the idle menu.
TEST_F(MenuKeys, AFailedSaveKeepsTheMenuOpenAndSaysSoOnTheStatusLine) {
  // save_game answers 0 for a failure, and the menu then stays open with -2.
  save_result_ = 0;
  EXPECT_EQ(press_key(13), -2);
  EXPECT_EQ(rd8(kMenuState), kMenuIdle);
  EXPECT_EQ(read_guest_text(rd32(kMenuStatusText)), "The game was not saved");
  // The order matters: the descriptions are reread only after the save was tried, which drops the
  // typed text.
  EXPECT_EQ(recorder_.calls_among({GameFn::save_game, GameFn::read_save_header,
                                   GameFn::sprite_set_sequence}),
            (std::vector<RecordedCall>{{GameFn::save_game, {4}},
                                       {GameFn::read_save_header, {}},
                                       {GameFn::sprite_set_sequence, {kTestMenuSprite, 0}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::invalidate_control).size(), 1u) << "the menu is redrawn";
}
