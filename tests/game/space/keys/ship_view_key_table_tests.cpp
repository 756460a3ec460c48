// The ship view's key table over recording fakes of the drawing routines and
// the UI sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "game/space/keys/ship_view_key_table.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::uint32_t kStart = 40000;
constexpr std::uint32_t kF1RefusedText = 0x4FD4F7;
constexpr std::uint32_t kEscapeRefusedText = 0x4FD517;
constexpr std::uint32_t kConflictText = 0x4FD5B4;
constexpr std::uint32_t kCapturePrompt = 0x4FD4F2;

// The drawing and sound routines are fakes, so what the table shows is read from the recorded
// calls. The readers below leave the record as it is; a test clears it before the step it wants to
// measure.
class KeyTable : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_command_keys();
    game_call<GameFn::space_keys_reset>();
    for (const GameFn drawing :
         {GameFn::fill_screen_rect, GameFn::set_text_colours, GameFn::draw_text,
          GameFn::fill_hspan, GameFn::draw_vline, GameFn::mark_rect_dirty,
          GameFn::ship_view_play_ui_sound})
      fake_neighbour(drawing);
    set_game_clock(kStart);
  }

  // The clock is set first because the table compares it with the time of the last key it acted
  // on.
  static void press(KeyTableState& state, std::uint32_t key, std::uint32_t at) {
    set_game_clock(at);
    key_table_key(state, key);
  }

  // The texts drawn since the last look, in order.
  std::vector<std::uint32_t> drawn_texts() const {
    std::vector<std::uint32_t> texts;
    // Argument 2 is the address of the text, which is enough to tell the messages apart without
    // reading them.
    for (const NeighbourCall& call : calls_of(GameFn::draw_text)) texts.push_back(call.arguments[2]);
    return texts;
  }
  // The tops of the rows whose key cell was filled in `colour`.
  std::set<std::uint32_t> rows_filled(std::uint32_t colour) const {
    std::set<std::uint32_t> rows;
    for (const NeighbourCall& call : calls_of(GameFn::fill_screen_rect))
      if ((call.arguments[4] & 0xFF) == colour && call.arguments[0] <= 86)
        rows.insert((call.arguments[1] - 116) / 14);
    return rows;
  }
  std::vector<std::uint32_t> sounds() const {
    std::vector<std::uint32_t> played;
    for (const NeighbourCall& call : calls_of(GameFn::ship_view_play_ui_sound))
      played.push_back(call.arguments[0]);
    return played;
  }
};

TEST_F(KeyTable, CursorKeysGoRoundTheTableAtMostEvery20Units) {
  struct Case {
    std::uint32_t key, at, row;
  };
  // From row 0: up to 15, down to 0 and 1; keys within 20 units of the last
  // one acted on are lost.
  const Case cases[] = {
      {kKeyCursorUp, kStart + 1, 15},   {kKeyCursorDown, kStart + 10, 15},
      {kKeyCursorDown, kStart + 21, 15}, {kKeyCursorDown, kStart + 22, 0},
      {kKeyCursorDown, kStart + 43, 1},  {kKeyCursorUp, kStart + 64, 0},
  };
  // The press at +1 is acted on, so those at +10 and +21, 9 and 20 units later, are lost, and +22
  // is the first to count. A lost key does not restart the wait, or +22 would be lost too, being
  // 12 units after +10.
  KeyTableState state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at - kStart);
    press(state, c.key, c.at);
    EXPECT_EQ(state.selected_row, c.row);
  }
  EXPECT_EQ(state.capture_time, 0);
  // Four of the six presses moved the selection, and each of those asked for sound 1.
  EXPECT_EQ(sounds(), (std::vector<std::uint32_t>(4, 1)));
  clear_neighbour_calls();
  // 21 units after the last move, so it counts and takes the selection from row 0 to row 1.
  press(state, kKeyCursorDown, kStart + 85);
  EXPECT_EQ(rows_filled(172), (std::set<std::uint32_t>{1})) << "the selection is redrawn";
}

TEST_F(KeyTable, CaptureRefusesF1AndEscAndBindsTheNextBindableKey) {
  KeyTableState state;
  // Moves to row 1, so the capture works on command 1. Enter comes 21 units later, or it would be
  // lost as too early.
  press(state, kKeyCursorDown, kStart + 1);
  press(state, kKeyEnter, kStart + 22);
  ASSERT_EQ(state.capture_time, static_cast<std::int32_t>(kStart + 22));
  clear_neighbour_calls();

  // F1 is among the bindable keys of the fixture, yet is refused.
  ASSERT_TRUE(is_bindable_key(kKeyF1));
  // Keys pressed during a capture are not held to the 20 unit wait: these share the clock time of
  // Enter, and the first two are still answered.
  press(state, kKeyF1, kStart + 22);
  press(state, kKeyEscape, kStart + 22);
  press(state, 0x7F00, kStart + 22);  // not bindable: nothing
  press(state, 0, kStart + 22);
  EXPECT_EQ(drawn_texts(), (std::vector<std::uint32_t>{kF1RefusedText, kEscapeRefusedText}));
  EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_NE(state.capture_time, 0) << "capture stays on";
  // Refused and unknown keys leave the binding at its default.
  EXPECT_EQ(command_key(1).get(), bindable_code(1));

  // The first bindable key ends the capture, and the selection stays on the row it was bound to.
  press(state, bindable_code(40), kStart + 23);
  EXPECT_EQ(command_key(1).get(), bindable_code(40));
  EXPECT_EQ(state.capture_time, 0);
  EXPECT_EQ(state.selected_row, 1u);
}

TEST_F(KeyTable, TwoCommandsOnOneKeyAreShownAsAConflict) {
  // The reset gives sixteen different keys, so the check answers 0 and draws and plays nothing.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_view_check_duplicate_keys>()), 0);
  EXPECT_TRUE(neighbour_calls().empty());

  // A state with a nonzero capture time is already capturing, so row 5 takes the next key without
  // an Enter.
  KeyTableState state{.selected_row = 5, .capture_time = static_cast<std::int32_t>(kStart)};
  press(state, command_key(2).get(), kStart);
  EXPECT_EQ(command_key(5).get(), command_key(2).get()) << "accepted at once";
  clear_neighbour_calls();
  // Binding does not look for duplicates; this separate check finds them, fills both key cells in
  // colour 162, draws the message and asks for sound 0.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_view_check_duplicate_keys>()), 1);
  EXPECT_EQ(rows_filled(162), (std::set<std::uint32_t>{2, 5}));
  EXPECT_EQ(drawn_texts().back(), kConflictText);
  EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{0}));

  // Neighbouring rows, the last two, and the first pair found of several.
  const std::vector<std::set<std::uint32_t>> shared = {{0, 1}, {14, 15}, {7, 9, 12}};
  // The check reports one pair at a time: with 7, 9 and 12 on the same key, rows 7 and 9 are
  // marked and 12 is not.
  for (const std::set<std::uint32_t>& rows : shared) {
    game_call<GameFn::space_keys_reset>();
    for (const std::uint32_t row : rows) command_key(row).set(0x7700);
    clear_neighbour_calls();
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_view_check_duplicate_keys>()), 1);
    EXPECT_EQ(rows_filled(162),
              (std::set<std::uint32_t>{*rows.begin(), *std::next(rows.begin())}));
  }
}

TEST_F(KeyTable, ARowWithoutAKeyNameIsNotDrawn) {
  // 0xFE00 is not among the planted bindable codes, so it has no name and row 7 is left out. The
  // other rows and the three vertical lines are still drawn.
  command_key(7).set(0xFE00);
  game_call<GameFn::ship_view_draw_key_table>();
  std::set<std::uint32_t> all_but_7;
  for (std::uint32_t row = 0; row < kCommandKeyCount; ++row)
    if (row != 7) all_but_7.insert(row);
  EXPECT_EQ(rows_filled(168), all_but_7);
  EXPECT_EQ(calls_of(GameFn::draw_vline).size(), 3u);
}

TEST_F(KeyTable, AClickOnARowSelectsItAndStartsTheCaptureElsewhereEndsIt) {
  struct Case {
    std::int32_t x, y;
    bool on_table;
    std::uint32_t row;
  };
  const Case cases[] = {
      {100, 130, true, 1}, {100, 129, true, 0},  {86, 117, true, 0},  {254, 339, true, 15},
      {85, 200, false, 0}, {255, 200, false, 0}, {100, 116, false, 0}, {100, 340, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // A capture time of 5 differs from both outcomes, the clock for a hit and 0 for a miss, so
    // either change shows.
    KeyTableState state{.selected_row = 0, .capture_time = 5, .blink_phase = 0};
    key_table_click(state, c.x, c.y);
    EXPECT_EQ(state.selected_row, c.row);
    EXPECT_EQ(state.capture_time, c.on_table ? static_cast<std::int32_t>(kStart) : 0);
  }
}

TEST_F(KeyTable, TheCapturedRowBlinksEveryQuarterSecond) {
  // During a capture the capture time is also the time of the next blink, and the clock must be
  // past it.
  KeyTableState state{.selected_row = 3, .capture_time = static_cast<std::int32_t>(kStart)};
  key_table_blink(state);
  EXPECT_TRUE(neighbour_calls().empty()) << "not past the time yet";
  set_game_clock(kStart + 1);
  key_table_blink(state);
  EXPECT_EQ(state.blink_phase, 1);
  EXPECT_EQ(drawn_texts(), (std::vector<std::uint32_t>{kCapturePrompt, command_name(3).get()}));
  // The next blink is 72 units after the present clock, so +1 gives +73 and the following step at
  // +74 is past it.
  EXPECT_EQ(state.capture_time, static_cast<std::int32_t>(kStart + 1 + 72));
  clear_neighbour_calls();
  set_game_clock(kStart + 74);
  key_table_blink(state);
  EXPECT_EQ(state.blink_phase, 0);
  EXPECT_TRUE(drawn_texts().empty()) << "the row is blank";

  // A click off the table ends the capture and redraws the table.
  clear_neighbour_calls();
  // x 300 is right of the table, which ends at 254.
  key_table_click(state, 300, 200);
  EXPECT_EQ(state.capture_time, 0);
  EXPECT_EQ(rows_filled(168).size(), kCommandKeyCount);
}

}  // namespace
