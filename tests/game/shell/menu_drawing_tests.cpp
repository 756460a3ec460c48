/*
 * Calls the draw handlers of the panel, status line and lights, and the lights' tick, then
 * compares the recorded neighbour calls with positions worked out from the fixture's rectangles.
 * What the panel draws depends on the menu state: slot rows in states 1 to 3, volume bars in 4,
 * nothing in the others tried. Drawing is not free of effects, as state 2 also loads the chosen
 * game and the lights step their levels while they are drawn. Loops therefore set the state and
 * clear the recordings where they check them per case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/menu_controls_test.h"

namespace {

using MenuDrawing = MenuControlsTest;

// The entry and event are passed as null, so the draw handler must manage with the control alone.
std::int32_t draw_panel() {
  return static_cast<std::int32_t>(game_call<GameFn::menu_panel_draw>(kTestPanel, 0u, 0u));
}

// The nine rows as drawn, the chosen one with `chosen_text`.
std::vector<DrawnText> rows(std::int32_t chosen, const std::string& chosen_text) {
  // Rows are 21 pixels apart, so slot 0 is drawn at 172, 62 and slot 8 at 172, 230. A `chosen` of
  // -1 matches no slot and gives nine plain rows.
  std::vector<DrawnText> drawn;
  for (std::int32_t slot = 0; slot < 9; ++slot)
    drawn.push_back({kPanelLeft + 2, kPanelTop + 21 * (slot + 1),
                     slot == chosen ? chosen_text : "Slot " + std::to_string(slot + 1)});
  return drawn;
}

}  // namespace

TEST_F(MenuDrawing, ChoosingASlotToLoadListsTheRowsWithoutHighlight) {
  wr8(kMenuState, 1);
  // A slot is selected on purpose: state 1 must ignore it and draw the nine rows alike in font 2.
  wr32(kMenuSelectedSlot, 4);
  EXPECT_EQ(draw_panel(), -1);
  EXPECT_EQ(drawn_, rows(-1, ""));
  EXPECT_EQ(recorder_.calls_of(GameFn::select_font),
            std::vector<RecordedCall>(9, {GameFn::select_font, {2}}));
  EXPECT_TRUE(recorder_.calls_of(GameFn::draw_picture_clipped).empty());
}

TEST_F(MenuDrawing, TheChosenRowIsHighlightedWithItsCornerBesideThePanel) {
  struct Case {
    std::uint8_t state;
    std::uint32_t slot, highlight;
  };
  // The highlight picture depends on the state and on whether the slot is the last: 2 and 4 in
  // state 3, 3 and 5 in state 2.
  for (const Case& c : {Case{3, 0, 2}, Case{3, 8, 4}, Case{2, 5, 3}, Case{2, 8, 5}}) {
    SCOPED_TRACE(testing::Message() << int{c.state} << " slot " << c.slot);
    recorder_.clear();
    drawn_.clear();
    wr8(kMenuState, c.state);
    wr32(kMenuSelectedSlot, c.slot);
    // For slot 0 the top is 41 + 15 = 56. Picture 2 is 12 wide and 6 high, so its centre lies at
    // 170 - 9 + 6 = 167 and 56 - 6 + 3 = 53, and the dirty rectangle runs from 160, 52 to 476, 87.
    const std::int32_t top = kPanelTop + 15 + 21 * static_cast<std::int32_t>(c.slot);
    const std::int32_t w = picture_width(c.highlight), h = picture_height(c.highlight);
    const auto word = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    draw_panel();
    // The picture's centre puts its corner at (panel x0 - 9, top - 6).
    EXPECT_EQ(recorder_
                  .calls_among({GameFn::draw_picture_clipped, GameFn::mark_rect_dirty,
                                GameFn::N_hr_flush, GameFn::load_game})
                  .front(),
              (RecordedCall{
                  GameFn::draw_picture_clipped,
                  {word(kPanelLeft - 9 + w / 2), word(top - 6 + h / 2), picture(c.highlight)}}));
    EXPECT_EQ(recorder_.calls_of(GameFn::mark_rect_dirty),
              (std::vector<RecordedCall>{{GameFn::mark_rect_dirty,
                                          {word(kPanelLeft - 10), word(top - 4),
                                           word(kPanelRight + 10), word(top + 31)}}}));
    // The cursor follows the text in state 3 and is absent in state 2.
    const std::string text = "Slot " + std::to_string(c.slot + 1) + (c.state == 3 ? kCursor : "");
    std::vector<DrawnText> expected = rows(static_cast<std::int32_t>(c.slot), text);
    // In state 2 the chosen row is drawn twice in a row, so its entry is doubled. Inserting a
    // vector's own element is allowed, as `insert` copes with the alias.
    if (c.state == 2) expected.insert(expected.begin() + c.slot, expected[c.slot]);
    EXPECT_EQ(drawn_, expected);
    // The chosen row alone is drawn in font 3.
    const std::vector<RecordedCall> fonts = recorder_.calls_of(GameFn::select_font);
    EXPECT_EQ(fonts.size(), 10u);
    // Rows are drawn from the top, so the chosen row's font is found at the slot's own index.
    EXPECT_EQ(fonts[c.slot], (RecordedCall{GameFn::select_font, {3}}));
  }
}

TEST_F(MenuDrawing, DrawingAChosenSlotLoadsIt) {
  for (const std::uint32_t load_result : {0xFF2Au, 0xFFFFFFFFu}) {
    recorder_.clear();
    load_result_ = load_result;
    wr8(kMenuState, 2);
    wr32(kMenuSelectedSlot, 6);
    EXPECT_EQ(draw_panel(), static_cast<std::int32_t>(load_result));
    // The order matters to the player: the highlighted row is flushed to the screen and held for a
    // moment before the load begins.
    EXPECT_EQ(recorder_.calls_among({GameFn::N_hr_flush, GameFn::wait_tenths, GameFn::load_game}),
              (std::vector<RecordedCall>{
                  {GameFn::N_hr_flush, {}}, {GameFn::wait_tenths, {1}}, {GameFn::load_game, {6}}}));
    // A successful load leaves the menu idle, while after a failed one the 1 set by the faked load
    // must still stand.
    EXPECT_EQ(rd8(kMenuState), load_result == 0xFF2A ? 0 : 1);
  }
}

TEST_F(MenuDrawing, ARowNeverOutgrowsItsBuffer) {
  // A description that fills its field without an end, and the next one;
  // a cursor text far longer than the room left.
  set_description(2, std::string(31, 'D'));
  poke_text(kCursorText, std::string(40, 'c'));
  wr8(kMenuState, 3);
  wr32(kMenuSelectedSlot, 2);
  draw_panel();
  ASSERT_EQ(drawn_.size(), 9u);
  // The 31 bytes of slot 2 run into "Slot 4" of the next field. The row stops at 35 characters,
  // which leaves room for "Slot" but not for the space, the number or the cursor.
  EXPECT_EQ(drawn_[2].text, std::string(31, 'D') + "Slot");
  wr32(kMenuSelectedSlot, 1);
  set_description(1, std::string(30, 'B'));
  drawn_.clear();
  draw_panel();
  // Here the text ends after 30 characters, so five of the forty cursor characters fit under the
  // same limit of 35.
  EXPECT_EQ(drawn_[1].text, std::string(30, 'B') + std::string(5, 'c'));
}

TEST_F(MenuDrawing, VolumeStateShowsTheButtonHeldAndBothBarsToTheirLevels) {
  struct Case {
    std::uint32_t sound, music;
    std::size_t sound_lit, music_lit;
  };
  // Levels 240 - v x 162 / 32767: 16383 gives 160, so segments 237..165.
  for (const Case& c : {Case{16383, 0, 13, 0}, Case{32767, 820, 27, 1}, Case{0, 32767, 0, 27},
                        Case{1000, 1300, 1, 1}, Case{0, 600, 0, 0}, Case{0, 700, 0, 1}}) {
    // A segment is lit when its y is at or below the level on the screen. Volume 600 gives 240 - 2
    // = 238, just under the lowest segment at 237, so none is lit; 700 gives 240 - 3 = 237 and
    // lights one.
    SCOPED_TRACE(testing::Message() << c.sound << ", " << c.music);
    recorder_.clear();
    wr8(kMenuState, 4);
    wr32(kSoundVolume, c.sound);
    wr32(kMusicVolumeSetting, c.music);
    EXPECT_EQ(draw_panel(), -1);
    const std::vector<RecordedCall> pictures = recorder_.calls_of(GameFn::draw_picture);
    // One picture for the held button, then 27 pairs, a sound segment followed by a music segment.
    // The count must hold before the list is indexed below.
    ASSERT_EQ(pictures.size(), 1u + 2 * 27);
    EXPECT_EQ(pictures[0], (RecordedCall{GameFn::draw_picture,
                                         {kSpriteLeft + 34u, kSpriteTop + 321u, picture(22)}}));
    std::size_t sound_lit = 0, music_lit = 0;
    for (std::uint32_t segment = 0; segment < 27; ++segment) {
      // Segments go upwards in steps of 6, from 237 to 81.
      const std::uint32_t y = 237 - 6 * segment;
      const RecordedCall& sound = pictures[1 + 2 * segment];
      const RecordedCall& music = pictures[2 + 2 * segment];
      EXPECT_EQ(sound.arguments[0], 176u);
      EXPECT_EQ(music.arguments[0], 334u);
      EXPECT_EQ(sound.arguments[1], y);
      EXPECT_EQ(music.arguments[1], y);
      // The comparison counts as 0 or 1, so the sums are the numbers of lit segments.
      sound_lit += sound.arguments[2] == picture(24);
      music_lit += music.arguments[2] == picture(24);
    }
    EXPECT_EQ(sound_lit, c.sound_lit);
    EXPECT_EQ(music_lit, c.music_lit);
    EXPECT_EQ(recorder_.calls_of(GameFn::mark_rect_dirty),
              (std::vector<RecordedCall>{
                  {GameFn::mark_rect_dirty,
                   {kSpriteLeft + 34u, kSpriteTop + 321u, kSpriteLeft + 176u, kSpriteTop + 363u}},
                  {GameFn::mark_rect_dirty, {176, 81, 461, 243}}}));
  }
}

TEST_F(MenuDrawing, IdleAndConfirmingStatesDrawNoPanel) {
  // States 5 and 6 are those set by the restart and quit buttons; 9 is set by no button and must
  // be just as harmless.
  for (const std::uint8_t state : {0, 5, 6, 9}) {
    wr8(kMenuState, state);
    EXPECT_EQ(draw_panel(), -1);
  }
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(MenuDrawing, TheStatusLineIsCentredInFontThree) {
  struct Case {
    std::uint32_t width;
    std::int32_t x;
  };
  // The line runs from 324 to 484: 160 pixels; a wider text truncates
  // toward zero.
  for (const Case& c : {Case{50, 324 + 55}, Case{51, 324 + 54}, Case{171, 324 - 5}}) {
    // The place is 324 + (160 - width) / 2. Width 51 gives 109 / 2 = 54, and width 171 gives -11 /
    // 2 = -5, where rounding down would give -6.
    recorder_.clear();
    drawn_.clear();
    measured_width_ = c.width;
    wr32(kMenuStatusText, kCursorText);
    EXPECT_EQ(game_call<GameFn::menu_status_draw>(kTestStatusLine, 0u, 0u), 0xFFFFFFFFu);
    EXPECT_EQ(drawn_, (std::vector<DrawnText>{{c.x, 27, kCursor}}));
    // The control's whole rectangle is marked, not the text's, and the text state is saved before
    // the font changes and restored last.
    EXPECT_EQ(
        recorder_.calls_among({GameFn::save_text_state, GameFn::select_font, GameFn::measure_text,
                               GameFn::mark_rect_dirty, GameFn::restore_text_state}),
        (std::vector<RecordedCall>{{GameFn::save_text_state, {}},
                                   {GameFn::select_font, {3}},
                                   {GameFn::measure_text, {kCursorText, 1}},
                                   {GameFn::mark_rect_dirty, {324, 22, 484, 38}},
                                   {GameFn::restore_text_state, {}}}));
  }
  recorder_.clear();
  // Without a status text nothing is measured, drawn or marked, yet the text state is still saved
  // and restored in a pair.
  wr32(kMenuStatusText, 0);
  game_call<GameFn::menu_status_draw>(kTestStatusLine, 0u, 0u);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::save_text_state, {}},
                                                          {GameFn::select_font, {3}},
                                                          {GameFn::restore_text_state, {}}}));
}

TEST_F(MenuDrawing, TheLightsTickEveryTwentyUnitsComparedSigned) {
  struct Case {
    std::uint32_t time, clock;
    bool steps;
  };
  // The clock must be past the stored time, not equal to it. Clock 0x80000010 is negative when
  // signed, so it does not pass 0x7FFFFFF0, while 3 passes 0xFFFFFFF0, which is -16.
  for (const Case& c : {Case{100, 101, true}, Case{100, 100, false}, Case{0, 5, true},
                        Case{0x7FFFFFF0, 0x80000010, false}, Case{0xFFFFFFF0, 3, true}}) {
    SCOPED_TRACE(c.time);
    wr32(kMenuLightsTime, c.time);
    wr32(kGameClock, c.clock);
    wr32(kTestLights + 20, 0x400);
    EXPECT_EQ(game_call<GameFn::menu_lights_tick>(kTestMenuSprite, 0u, 0u), 0xFFFFFFFEu);
    // The next time counts from the clock, not from the old time: clock 101 gives 121. A late tick
    // is thus not followed by a burst of steps.
    EXPECT_EQ(rd32(kMenuLightsTime), c.steps ? c.clock + 20 : c.time);
    // The handler is called for the sprite but marks the lights control, which it has to find
    // through its global.
    EXPECT_EQ(rd32(kTestLights + 20), c.steps ? 0x404u : 0x400u);
  }
}

TEST_F(MenuDrawing, TheLightsAreDrawnAndStepped) {
  struct Case {
    std::uint32_t run_along;
    std::vector<std::uint8_t> top_before, top_after;
  };
  using Row = std::vector<std::uint8_t>;
  for (const Case& c : {
           // Running along: the lit light fades a level, the next one lights.
           Case{1, Row{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Row{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
           Case{1, Row{0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, Row{0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
           // The last light lights no further; a row gone dark starts again.
           Case{1, Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, Row{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
           Case{1, Row(11, 0), Row{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
           // Without running along every dark light is lit at once.
           Case{0, Row{2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, Row{1, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2}},
       }) {
    SCOPED_TRACE(c.run_along);
    recorder_.clear();
    wr32(0x502A5C, c.run_along);
    // Both rows are written anew for each case, because drawing has already stepped them in the
    // case before.
    for (std::uint32_t i = 0; i < 11; ++i) wr8(kMenuLightsTop + i, c.top_before[i]);
    for (std::uint32_t i = 0; i < 14; ++i) wr8(kMenuLightsBottom + i, 0);
    EXPECT_EQ(game_call<GameFn::menu_lights_draw>(kTestLights, 0u, 0u), 0xFFFFFFFFu);
    Row top(11);
    for (std::uint32_t i = 0; i < 11; ++i) top[i] = rd8(kMenuLightsTop + i);
    EXPECT_EQ(top, c.top_after);
    // The dark bottom row: its first light lit when running along, else all.
    Row bottom(14);
    for (std::uint32_t i = 0; i < 14; ++i) bottom[i] = rd8(kMenuLightsBottom + i);
    // The bottom row starts dark in each case, so its outcome depends on `run_along` alone.
    Row bottom_after(14, c.run_along != 0 ? 0 : 2);
    bottom_after[0] = 2;
    EXPECT_EQ(bottom, bottom_after);

    // Drawn from the last light to the first of each row, each at its level
    // before the step.
    const std::vector<RecordedCall> drawn = recorder_.calls_of(GameFn::draw_picture);
    const std::vector<RecordedCall> marked = recorder_.calls_of(GameFn::mark_rect_dirty);
    ASSERT_EQ(drawn.size(), 25u);
    ASSERT_EQ(marked.size(), 25u);
    for (std::uint32_t n = 0; n < 25; ++n) {
      const bool top_row = n < 11;
      // Call 0 is top light 10 and call 10 is top light 0; call 11 is bottom light 13 and call 24
      // is bottom light 0.
      const std::uint32_t i = top_row ? 10 - n : 13 - (n - 11);
      // Lights are 13 pixels apart, so top light 10 is drawn at x 108 + 45 + 130 = 283, y 15. Its
      // dirty rectangle starts 26 to the left, at 257, and ends at 296, 41.
      const std::uint32_t x = kSpriteLeft + (top_row ? 45 : 193) + 13 * i;
      const std::uint32_t y = kSpriteTop + (top_row ? 14 : 387);
      // The expected level comes from before the step, so a handler that stepped a light before
      // drawing it would show the wrong picture. Levels 0 to 2 select pictures 18 to 20.
      const std::uint32_t level = top_row ? c.top_before[i] : 0;
      EXPECT_EQ(drawn[n], (RecordedCall{GameFn::draw_picture, {x, y, picture(18 + level)}}));
      EXPECT_EQ(marked[n], (RecordedCall{GameFn::mark_rect_dirty, {x - 26, y, x + 13, y + 26}}));
    }
  }
}
