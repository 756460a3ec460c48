/*
 * Opens the game's list of dialogue answers on the simulated machine and checks its size, place,
 * drawing, scrolling, choice and clean-up. The fixture writes the answers into test data, opens
 * the list in an allocated record and records the drawing calls. Drawing starts from the first
 * shown answer and line, makes the hit areas and settles which scroll buttons are disabled, so the
 * tests draw before they look at these. A list is closed before its record is released. A second
 * fixture adds fifteen answers that do not fit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/choice_list.h"
#include "game/interface/control_tree.h"
#include "game/interface/dialog_root.h"
#include "game/interface/modal_dialog.h"
#include "game/interface/word_wrap.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The texts have the 0xF000 bytes up to the pointer array to themselves; longer answers would run
// into it.
constexpr std::uint32_t kAnswerTexts = kControlTestData + 0x40000;
constexpr std::uint32_t kAnswerArray = kControlTestData + 0x4F000;
constexpr std::uint32_t kClickSound = 0x00672000;
constexpr std::uint32_t kClickVolume = 77;

// A line as the dialogue's answer i holds it: 40 characters (240 pixels in
// the test font) starting with the answer's letter and the line's digit, so
// that two never share a line of 320 or of 459 pixels.
std::string answer_line_text(std::size_t answer, int line) {
  std::string text(40, 'x');
  text[0] = static_cast<char>('A' + answer);
  text[1] = static_cast<char>('0' + line);
  return text;
}

// One line of text as drawn, with its row and whether the highlight font was selected for it.
struct DrawnLine {
  std::string text;
  std::int32_t y;
  bool highlighted;
  friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

// GoogleTest picks this up by its name and argument type to print a DrawnLine when a comparison
// fails.
void PrintTo(const DrawnLine& line, std::ostream* out) {
  *out << '"' << line.text << "\" at " << line.y << (line.highlighted ? " highlighted" : "");
}

// The standard style's tiles and borders are 8 pixels; the defaults give
// margins of 8 (left), 37 (right), 16 (top) and 12 (bottom), a line step of
// 21 and a step of 16 between answers when drawn.
class ChoiceListTest : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    record_panel_contents();
    poke_white_space_classes();
    // -1 means no fixed layout and no remembered position, so a list opens where its caller asks.
    // These settings lie outside the list's record and outlast it.
    ChoiceListSettings::layout_x0.set(-1);
    ChoiceListSettings::remembered_x.set(-1);
    ChoiceListSettings::remembered_y.set(-1);
    wr32(kOptionClick, kClickSound);
    wr32(kSoundVolume, kClickVolume);
    recorder_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::draw_text, 3);
    recorder_.fake(GameFn::fill_screen_rect, 5);
    recorder_.fake(GameFn::select_font, 1);
    // The call is recorded and then passed on to the real wrapping, so the tests can check the
    // width asked for and still get real lines.
    recorder_.fake(GameFn::wrap_text_lines, 3, [](const RecordedCall& c) {
      return wrap_text_lines(c.arguments[0], c.arguments[1], c.arguments[2]);
    });
    // Runs the real routine and then replaces the line height. It has to happen here, in the
    // middle of opening, because the list's sizes are worked out from that height before open()
    // returns.
    recorder_.fake(GameFn::create_dialog_root, 5, [this](const RecordedCall& c) {
      create_dialog_root(c.arguments[0], c.arguments[1], static_cast<std::int32_t>(c.arguments[2]),
                         static_cast<std::int32_t>(c.arguments[3]), c.arguments[4]);
      if (line_height_ != 0) UiDialog(c.arguments[0]).line_height().set(line_height_);
      return c.arguments[0];
    });
  }

  // The answers, each of its number of lines.
  void set_answers(const std::vector<int>& lines) {
    std::uint32_t at = kAnswerTexts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string text;
      // Single spaces join the lines, and the wrapping breaks the text there, so answer i takes
      // exactly lines[i] lines.
      for (int j = 0; j < lines[i]; ++j) text += (j == 0 ? "" : " ") + answer_line_text(i, j);
      poke_text(at, text);
      wr32(kAnswerArray + 4 * static_cast<std::uint32_t>(i), at);
      // The texts are packed one after another, with one more byte for the terminating zero.
      at += static_cast<std::uint32_t>(text.size() + 1);
    }
    count_ = static_cast<std::int32_t>(lines.size());
  }
  // Allocates the record and opens the list in it. The caller passes the address to close(), which
  // closes the list first and then releases the record that closing answers.
  std::uint32_t open(std::int32_t x, std::int32_t y) const {
    const std::uint32_t list = game_call<GameFn::mem_alloc_2>(ChoiceList::kChoiceListBytes, 0u, 0u);
    EXPECT_EQ(game_call<GameFn::open_choice_list>(list, x, y, kAnswerArray, count_), list);
    return list;
  }
  static void close(std::uint32_t list) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_choice_list>(list, 0u));
  }
  // Draws the list with a new highlighted answer.
  static void draw_highlighting(const ChoiceList& list, std::int32_t answer) {
    // The draw routine takes the highlighted answer through a pointer, so the value needs a place
    // in the machine's memory for the length of the call.
    GuestFrame value(4);
    wr32(value.address(), static_cast<std::uint32_t>(answer));
    game_call<GameFn::choice_list_draw>(list.list().get(), 0u, value.address());
  }
  // The lines drawn since the recorder was cleared, y relative to the list
  // control's top.
  std::vector<DrawnLine> drawn_lines(const ChoiceList& list) const {
    std::vector<DrawnLine> lines;
    bool highlight = false;
    for (const RecordedCall& call :
         recorder_.calls_among({GameFn::select_font, GameFn::draw_text})) {
      // A selected font holds for the texts after it, so the two kinds of call are read in their
      // order: font 3 marks highlighted lines until another font is selected.
      if (call.function == GameFn::select_font) {
        highlight = call.arguments[0] == 3;
        continue;
      }
      lines.push_back(
          {peek_text(call.arguments[2]),
           static_cast<std::int32_t>(call.arguments[1]) - UiControl(list.list().get()).top().get(),
           highlight});
    }
    return lines;
  }
  static std::vector<std::vector<std::int16_t>> hit_areas(const ChoiceList& list) {
    std::vector<std::vector<std::int16_t>> areas;
    // The list control's children are its hit areas; their placements are relative to the control.
    for (const std::uint32_t area : children_of(list.list().get()))
      areas.push_back(placement_of(area));
    return areas;
  }

  std::int32_t count_ = 0;
  std::int32_t line_height_ = 0;
};

// At the default height the content takes 21 a line plus 19 between answers, less 5: three
// one-line answers give 63 + 38 - 5 = 96. Above 250 it is cut to whole line steps: fifteen answers
// come to 576, and 250 holds 11 steps of 21, or 231.
TEST_F(ChoiceListTest, TheAnswersSizeTheContentUpToTheHeightCap) {
  const struct {
    const char* what;
    std::vector<int> lines;
    std::int32_t line_height;  // 0: the default 16
    std::int32_t height;
  } cases[] = {
      {"three one-line answers", {1, 1, 1}, 0, 3 * 21 + 2 * 19 - 5},
      {"two lines and one", {2, 1}, 0, 3 * 21 + 19 - 5},
      {"fifteen answers, eleven line steps", std::vector<int>(15, 1), 0, 231},
      // A line height of 7: steps of 9 and 8.
      {"250 is kept", {28}, 7, 250},
      {"251 is cut to whole steps", {3, 3, 3, 2, 2, 2, 2, 2, 2}, 7, 243},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before open(), which applies it. At a height of 7, 28 lines give 28 * 9 - 2 = 250 and
    // are kept; nine answers with 21 lines give 189 + 64 - 2 = 251 and are cut to 27 steps of 9,
    // or 243.
    line_height_ = c.line_height;
    set_answers(c.lines);
    const std::uint32_t list = open(100, 100);
    EXPECT_EQ(panel_content_.width, 240);
    EXPECT_EQ(panel_content_.height, c.height);
    for (const RecordedCall& wrap : recorder_.calls_of(GameFn::wrap_text_lines))
      EXPECT_EQ(wrap.arguments[2], 320u);
    close(list);
    recorder_.clear();
  }
}

// The content with its margins is 285 by 124, which rounds up to 288 by 128 in tiles of 8. Asked
// for at (600, 450), the list moves to 609 - 303 = 306 and 479 - 143 = 336. The left edge has no
// such limit, so -50 stays.
TEST_F(ChoiceListTest, AListKeepsThirtyPixelsOffTheRightEdgeAndItsLastRowOnTheScreen) {
  // 240 by 96 of content: a 288 by 128 panel, 304 by 144 with the borders.
  set_answers({1, 1, 1});
  const struct {
    std::int32_t x, y;
    std::vector<std::int16_t> placed;
  } cases[] = {
      {100, 100, {100, 100, 403, 243}},
      {600, 450, {306, 336, 609, 479}},
      {306, 336, {306, 336, 609, 479}},
      {-50, 20, {-50, 20, 253, 163}},
  };
  for (const auto& c : cases) {
    const std::uint32_t record = open(c.x, c.y);
    const ChoiceList list(record);
    EXPECT_EQ(placement_of(record), c.placed);
    EXPECT_TRUE(list.has(kControlRedrawMoved));
    EXPECT_EQ(placement_of(list.list().get()), (std::vector<std::int16_t>{8, 8, 296, 136}));
    EXPECT_TRUE(UiControl(list.list().get()).has(kControlOpaque | kControlLayerGuard));
    // The buttons stand on the middle of the right border, one above the
    // other.
    EXPECT_EQ(placement_of(list.up_button().get()), (std::vector<std::int16_t>{271, 43, 329, 72}));
    // Both buttons are centred on x = (271 + 329) / 2 = 300, and they meet at half the panel's
    // height, 144 / 2 = 72.
    EXPECT_EQ(placement_of(list.down_button().get()),
              (std::vector<std::int16_t>{271, 73, 329, 102}));
    for (const std::uint32_t button : {list.up_button().get(), list.down_button().get()})
      EXPECT_TRUE(UiControl(button).has(0x2110));
    // Drawn, also where it reaches past the screen's left edge.
    redraw();
    EXPECT_EQ(hit_areas(list).size(), 3u);
    EXPECT_EQ(list.limit_right().get(), 29);
    EXPECT_EQ(list.highlighted().get(), -1);
    // Opening adds one entry to the cursor shape stack and closing takes it off again, so the two
    // calls must stay paired.
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
    close(record);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  }
  std::vector<std::uint32_t> items;
  for (const RecordedCall& call : recorder_.calls_of(GameFn::get_bundle_item))
    items.push_back(call.arguments[1]);
  EXPECT_EQ(std::vector<std::uint32_t>(items.begin(), items.begin() + 6),
            (std::vector<std::uint32_t>{11, 12, 13, 14, 15, 16}));
}

TEST_F(ChoiceListTest, TheFixedLayoutPlacesTheListInItsRectangleOnAPlainBackground) {
  // The second style's borders: top 2, bottom 3, left 4, right 6.
  wr8(kFixedChoiceListStyle + 14, 2);
  wr8(kFixedChoiceListStyle + 17, 3);
  wr8(kFixedChoiceListStyle + 19, 4);
  wr8(kFixedChoiceListStyle + 22, 6);
  // The content is 521 - 63 + 1 = 459 wide, and the side borders are added to it: 521 + 4 + 6 =
  // 531. The height works the other way, with the top and bottom borders taken out of the 87 rows.
  game_call<GameFn::set_choice_list_layout>(63, 386, 521, 472, 574, 426);
  // The fixed layout must win over this remembered position and over the caller's (320, 200), and
  // closing must leave the 50s alone.
  ChoiceListSettings::remembered_x.set(50);
  ChoiceListSettings::remembered_y.set(50);
  set_answers({2, 1});
  const std::uint32_t record = open(320, 200);
  const ChoiceList list(record);
  EXPECT_TRUE(recorder_.calls_of(GameFn::create_dialog_panel).empty());
  // 459 by 87, less 5: the content is 459 by 82.
  EXPECT_EQ(placement_of(record), (std::vector<std::int16_t>{63, 386, 531, 472}));
  EXPECT_EQ(placement_of(list.list().get()), (std::vector<std::int16_t>{4, 2, 463, 84}));
  EXPECT_EQ(UiControl(list.list().get()).flags().get() & 0x2400u, 0x0400u);
  for (const RecordedCall& wrap : recorder_.calls_of(GameFn::wrap_text_lines))
    EXPECT_EQ(wrap.arguments[2], 459u);
  EXPECT_EQ((std::vector<std::int32_t>{list.top_margin().get(), list.bottom_margin().get(),
                                       list.left_margin().get(), list.right_margin().get()}),
            (std::vector<std::int32_t>{5, 5, 8, 8}));
  EXPECT_EQ((std::vector<std::int16_t>{list.limit_left().get(), list.limit_top().get(),
                                       list.limit_right().get(), list.limit_bottom().get()}),
            (std::vector<std::int16_t>{0, 0, 0, 0}));
  // Around (574, 426) on the screen.
  EXPECT_EQ(placement_of(list.up_button().get()), (std::vector<std::int16_t>{482, 11, 540, 40}));
  // The point (574, 426) is (511, 40) from the panel's corner. The buttons span 482..540, centred
  // on 511, and part between rows 40 and 41.
  EXPECT_EQ(placement_of(list.down_button().get()), (std::vector<std::int16_t>{482, 41, 540, 70}));
  std::vector<std::uint32_t> items;
  for (const RecordedCall& call : recorder_.calls_of(GameFn::get_bundle_item))
    items.push_back(call.arguments[1]);
  EXPECT_EQ(items, (std::vector<std::uint32_t>{25, 26, 27, 28, 29, 30}));
  // No border strips: nothing to drag by.
  EXPECT_EQ(children_of(record),
            (std::vector<std::uint32_t>{list.up_button().get(), list.down_button().get(),
                                        list.list().get()}));

  redraw();
  EXPECT_EQ(recorder_.calls_of(GameFn::fill_screen_rect),
            (std::vector<RecordedCall>{{GameFn::fill_screen_rect, {63, 386, 531, 472, 128}}}));
  close(record);
  EXPECT_EQ(ChoiceListSettings::remembered_x.get(), 50);
  EXPECT_EQ(ChoiceListSettings::remembered_y.get(), 50);
}

// An answer's hit area takes in the gap of 16 above its text. Answer 1 is drawn from row 16 + 21 +
// 16 = 53, but its area starts at 37, right after answer 0's last row, 36. A single answer keeps
// the plain font even when it is the highlighted one.
TEST_F(ChoiceListTest, HitAreasCoverTheAnswersRowsWithoutGapsAndOnlyOneOfSeveralIsHighlighted) {
  const std::int16_t right = 296 - 37;
  const struct {
    const char* what;
    std::vector<int> lines;
    std::int32_t highlight;
    std::vector<DrawnLine> drawn;
    std::vector<std::vector<std::int16_t>> areas;
  } cases[] = {
      {"three answers, the second highlighted",
       {1, 2, 1},
       1,
       {{answer_line_text(0, 0), 16, false},
        {answer_line_text(1, 0), 53, true},
        {answer_line_text(1, 1), 74, true},
        {answer_line_text(2, 0), 111, false}},
       {{8, 16, right, 36}, {8, 37, right, 94}, {8, 95, right, 131}}},
      {"a single answer",
       {2},
       0,
       {{answer_line_text(0, 0), 16, false}, {answer_line_text(0, 1), 37, false}},
       {{8, 16, right, 57}}},
      {"no answers", {}, -1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_answers(c.lines);
    const std::uint32_t record = open(100, 100);
    const ChoiceList list(record);
    redraw();
    // Drops the calls of the first redraw, so the lines compared below come from the highlighting
    // draw alone.
    recorder_.clear();
    draw_highlighting(list, c.highlight);
    EXPECT_EQ(list.highlighted().get(), c.highlight);
    EXPECT_EQ(drawn_lines(list), c.drawn);
    EXPECT_EQ(hit_areas(list), c.areas);
    for (const std::uint32_t area : children_of(list.list().get()))
      EXPECT_TRUE(UiControl(area).has(kControlOpaque));
    // Everything was shown from the top.
    EXPECT_TRUE(UiControl(list.up_button().get()).has(kControlDisabled));
    EXPECT_TRUE(UiControl(list.down_button().get()).has(kControlDisabled));
    close(record);
  }
}

// Fifteen answers of one, two and three lines in turn: the content is cut
// to 231, the list control is 264 high and lines start above row 236.
class LongChoiceListTest : public ChoiceListTest {
 protected:
  void SetUp() override {
    ChoiceListTest::SetUp();
    std::vector<int> lines;
    for (int i = 0; i < 15; ++i) lines.push_back(i % 3 + 1);
    set_answers(lines);
  }
  // The list from answer `answer`, line `line`, drawn once.
  std::uint32_t open_at(std::int32_t answer, std::int32_t line) {
    const std::uint32_t record = open(100, 50);
    redraw();
    // The position is written after the first drawing, so it takes effect when the caller draws
    // again.
    ChoiceList(record).first_answer().set(answer);
    ChoiceList(record).first_line().set(line);
    recorder_.clear();
    return record;
  }
};

TEST_F(LongChoiceListTest, TheUpButtonRestsAtTheTopAndTheDownButtonOnceTheLastLineIsDrawn) {
  const struct {
    std::int32_t answer, line;
    bool up_inactive, down_inactive;
  } cases[] = {
      {0, 0, true, false},
      {1, 0, false, false},
      {1, 1, false, false},
      // Answer 14's first line starts below the limit and is drawn; its
      // second is not.
      {10, 0, false, false},
      {11, 0, false, true},
      {14, 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << "." << c.line);
    const ChoiceList list(open_at(c.answer, c.line));
    draw_highlighting(list, -1);
    EXPECT_EQ(UiControl(list.up_button().get()).has(kControlDisabled), c.up_inactive);
    EXPECT_EQ(UiControl(list.down_button().get()).has(kControlDisabled), c.down_inactive);
    EXPECT_TRUE(UiControl(list.up_button().get()).has(kControlRedraw));
    close(list.address());
  }
}

// A click moves the first shown line by one and crosses into the neighbouring answer where needed:
// up from {2, 0} leads to {1, 1}, the second of answer 1's two lines. At either end the position
// stays, but the click still sounds and the redraw is still asked for.
TEST_F(LongChoiceListTest, TheButtonsScrollALineAClickAndTheDialogRedraws) {
  const struct {
    const char* what;
    bool down;
    std::pair<std::int32_t, std::int32_t> from, to;
  } cases[] = {
      {"up into the last line of the answer before", false, {2, 0}, {1, 1}},
      {"up within an answer", false, {1, 1}, {1, 0}},
      {"up at the very top", false, {0, 0}, {0, 0}},
      {"down from an answer's last line", true, {1, 1}, {2, 0}},
      {"down within an answer", true, {2, 0}, {2, 1}},
      {"down at the very end", true, {14, 2}, {14, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ChoiceList list(open_at(c.from.first, c.from.second));
    // Cleared first, so that the flag found below must have been set by the click.
    list.clear_flags(kControlRedraw);
    const std::uint32_t button = c.down ? list.down_button().get() : list.up_button().get();
    // The routine is picked at run time and cannot be a template argument, so it is called through
    // its address.
    const auto scroll = c.down ? GameFn::choice_list_scroll_down : GameFn::choice_list_scroll_up;
    EXPECT_EQ(
        static_cast<std::int32_t>(game_call_address(guest_address_of(scroll), button, 0u, 0u)),
        kEventRepeatPress);
    EXPECT_EQ(std::make_pair(list.first_answer().get(), list.first_line().get()), c.to);
    EXPECT_EQ(recorder_.calls_of(GameFn::sound_play),
              (std::vector<RecordedCall>{{GameFn::sound_play, {kClickSound, kClickVolume}}}));
    EXPECT_TRUE(list.has(kControlRedraw));
    redraw();
    const std::vector<DrawnLine> drawn = drawn_lines(list);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(),
              (DrawnLine{answer_line_text(static_cast<std::size_t>(c.to.first), c.to.second), 16,
                         false}));
    close(list.address());
  }
}

TEST_F(ChoiceListTest, ADraggedListIsRememberedAndAnUndraggedOneLeavesThePositionAlone) {
  set_answers({1, 1});
  // Dragged: the next list opens where this one was left, whatever its
  // caller asks.
  std::uint32_t record = open(100, 100);
  redraw();
  const ChoiceList dragged(record);
  // The drag is made by hand: the press position marks the list as dragged, the new corner is
  // written, and the absolute rectangle is derived from it before the list is closed.
  dragged.press_x().set(120);
  dragged.place_x0().set(40);
  dragged.place_y0().set(30);
  derive_absolute_rectangle(record);
  close(record);
  EXPECT_EQ(ChoiceListSettings::remembered_x.get(), 40);
  EXPECT_EQ(ChoiceListSettings::remembered_y.get(), 30);
  // The remembered corner wins over the caller's (320, 200). This list is not dragged, so closing
  // it leaves the settings alone.
  record = open(320, 200);
  EXPECT_EQ(placement_of(record)[0], 40);
  EXPECT_EQ(placement_of(record)[1], 30);
  redraw();
  close(record);
  EXPECT_EQ(ChoiceListSettings::remembered_x.get(), 40);
  EXPECT_EQ(ChoiceListSettings::remembered_y.get(), 30);
}

TEST_F(ChoiceListTest, BackspaceReplaysTheVoicesEscapeDoesNothingAndEnterChoosesTheAnswer) {
  set_answers({1, 2, 1});
  // At (100, 100) the list control starts at (108, 108); answer 1 covers
  // rows 145..202.
  g_dialog_fakes.mouse.assign({{5, 5}, {200, 160}});
  // Backspace, escape and enter. The first accounts for the one voice call, the run goes on past
  // the second, and the third ends it with the answer under the pointer.
  g_dialog_fakes.keys.assign({{8}, {27}, {13}});
  const std::uint32_t record = open(100, 100);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(record, 1u)), 1);
  EXPECT_EQ(recorder_.calls_of(GameFn::dialogue_play_voice).size(), 1u);
  EXPECT_TRUE(g_dialog_fakes.keys.empty());
  close(record);
}

// `nth` counts allocations of the given size, since buttons share one size and plain controls
// another. Hit areas are made when the list is drawn, so in that case open() has already returned
// and `opened` is true; in the others the game ends while opening.
TEST_F(ChoiceListTest, AControlOrTheAnswerArrayThatCannotBeAllocatedEndsTheGame) {
  set_answers({1, 1, 1});
  const struct {
    const char* what;
    std::uint32_t size;
    int nth;
    bool when_drawn;
  } cases[] = {
      {"the answer array", 16, 1, false},
      {"the up button", kButtonBytes, 1, false},
      {"the down button", kButtonBytes, 2, false},
      // After the panel's four border strips.
      {"the list control", UiControl::kBytes, 5, false},
      {"a hit area", UiControl::kBytes, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool opened = false;
    expect_out_of_memory_end(c.size, c.nth, [&] {
      open(100, 100);
      opened = true;
      redraw();
    });
    EXPECT_EQ(opened, c.when_drawn);
  }
}

TEST_F(LongChoiceListTest, TheDialogueEnginesRunScrollsWhileHeldChoosesAndLeavesNothingBehind) {
  // At (320, 200) the list moves to (306, 200): its control starts at
  // (314, 208) and the down button spans (577..635, 341..370); once the
  // list starts at answer 2, that answer's hit area covers rows 224..286.
  const std::size_t live = live_heap_blocks().size();
  const std::uint32_t controls = control_count();
  wr32(kGameClock, 5000);
  // Allocated ahead of the opening, so that the view and the hook below can refer to the record's
  // address.
  const std::uint32_t record = game_call<GameFn::mem_alloc_2>(ChoiceList::kChoiceListBytes, 0u, 0u);
  const ChoiceList list(record);
  // The first shown answer and line, and the highlight, as each pass reads
  // the mouse.
  std::vector<std::pair<std::int32_t, std::int32_t>> shown;
  std::vector<std::int32_t> highlights;
  std::vector<std::size_t> lines_drawn;
  // Called at each mouse read, before the pass acts on it, so a change shows one entry later: the
  // press is the third read, and the scrolled position first appears in the fourth entry.
  g_dialog_fakes.after_mouse_read = [&](unsigned) {
    shown.emplace_back(list.first_answer().get(), list.first_line().get());
    highlights.push_back(list.highlighted().get());
    lines_drawn.push_back(recorder_.calls_of(GameFn::draw_text).size());
  };
  // Each entry gives the position, then whether the button is held, whether it was just pressed
  // and whether it was just released.
  g_dialog_fakes.mouse.assign({
      {0, 0},               // the loop's first read
      {600, 350},           // over the down button
      {600, 350, 1, 1},     // pressed: one line
      {600, 350, 1},        // held: one more
      {600, 350, 1},        // and one more
      {600, 350, 0, 0, 1},  // released
      {400, 230},           // onto answer 2's first line
      {401, 231},           // resting on it
      {402, 232},           //
      {402, 232, 1, 1},     // pressed
      {402, 232, 0, 0, 1},  // released
  });
  EXPECT_EQ(game_call<GameFn::open_choice_list>(record, 320, 200, kAnswerArray, count_), record);
  EXPECT_EQ(placement_of(record)[0], 306);
  const auto result = static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(record, 1u));
  game_call<GameFn::mem_release>(game_call<GameFn::close_choice_list>(record, 0u));

  EXPECT_EQ(result, 2);
  EXPECT_TRUE(g_dialog_fakes.mouse.empty());
  // One line a pass while the button is held, none after its release.
  const std::vector<std::pair<std::int32_t, std::int32_t>> scrolled = {
      {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}};
  // Answer 0 has one line and answer 1 has two, so three scrolled lines lead through {1, 0} and
  // {1, 1} to {2, 0}.
  EXPECT_EQ(shown, scrolled);
  // The highlight follows the pointer in the pass it moved, and a pointer
  // resting on the rebuilt hit area sends no new pointer-entered event.
  EXPECT_EQ(highlights, (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, -1, 2, 2, 2, 2}));
  ASSERT_EQ(lines_drawn.size(), 11u);
  // Moving onto the answer draws the list again; the passes in which the pointer stays on it add
  // no drawn lines.
  EXPECT_GT(lines_drawn[7], lines_drawn[6]);
  EXPECT_EQ(lines_drawn[9], lines_drawn[7]);
  // One click for each line scrolled; choosing the answer adds none.
  EXPECT_EQ(recorder_.calls_of(GameFn::sound_play).size(), 3u);

  // The counts from before the record was allocated must be back, so a control or heap block left
  // over would show here, as would a write into a released block.
  EXPECT_EQ(control_count(), controls);
  EXPECT_EQ(live_heap_blocks().size(), live);
  EXPECT_TRUE(written_released_heap_blocks().empty());
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(rd32(kGameClock), 5000u);
}

}  // namespace
