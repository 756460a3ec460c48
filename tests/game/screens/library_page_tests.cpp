// The library screen's page: a record's title and body wrapped into the
// line table, and the page drawn from it with its title centred, its
// picture and the body from the page scroll on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/entry_library_test.h"

namespace {

// Runs the library page's wrapping and drawing on records laid out by hand in guest memory.
// make_record writes a record; the wrap fills the line table with the title's lines first and the
// body's behind them, and leaves both counts in the state, where titles() and bodies() find their
// ranges. The fixture replaces the font, drawing and dirty-mark calls with fakes, so a drawn page
// becomes a list of positions and texts. draw() empties that list first, so a check sees one
// drawing.
constexpr std::uint32_t kLineTable = 0x00A40000;
constexpr std::uint32_t kRecord = 0x00A20000, kOtherRecord = 0x00A30000;
// Glyphs of the faked font are 6 pixels wide.
constexpr std::uint32_t kGlyphWidth = 6;

struct DrawnText {
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of DrawnText.
void PrintTo(const DrawnText& text, std::ostream* out) {
  *out << "(" << text.x << ", " << text.y << ") \"" << text.text << "\"";
}

// A record at `address` with its texts behind it and, when `height` is not
// 0, a picture of 20 x height pixels.
void make_record(std::uint32_t address, const std::string& title, const std::string& body,
                 std::int16_t height = 0) {
  // Clearing comes first: it drops the flags, pointers and texts of an earlier case, so a record
  // made without a height has no picture.
  guest_zero_range(address, 0x8000);
  const LibraryRecord record(address);
  poke_text(address + 0x100, title);
  record.title().set(address + 0x100);
  poke_text(address + 0x1000, body);
  record.body().set(address + 0x1000);
  if (height != 0) {
    record.flags().set(LibraryRecord::kHasPicture);
    wr16(address + 0x4000, 20);
    wr16(address + 0x4002, static_cast<std::uint16_t>(height));
    record.attachment().set(address + 0x4000);
  }
}

class LibraryPage : public EntryLibraryTest {
 protected:
  void SetUp() override {
    EntryLibraryTest::SetUp();
    // The wrap writes its lines through this pointer, so it has to be set before the first wrap or
    // draw.
    state().line_table().set(kLineTable);
    for (const GameFn quiet :
         {GameFn::save_text_state, GameFn::restore_text_state, GameFn::select_font,
          GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::draw_picture})
      fake_neighbour(quiet);
    // The width grows by 6 for each character up to the limit in the second argument, so an
    // expected x can be worked out by hand: "Two" is 18 wide and starts 9 left of the centre.
    fake_neighbour(GameFn::measure_text, [](const RecordedCall& c) {
      const std::string text = peek_text(c.arguments[0]);
      return kGlyphWidth *
             static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), c.arguments[1]));
    });
    fake_neighbour(GameFn::draw_text, [this](const RecordedCall& c) {
      texts_.push_back({static_cast<std::int32_t>(c.arguments[0]),
                        static_cast<std::int32_t>(c.arguments[1]), peek_text(c.arguments[2])});
      return 0u;
    });
  }

  // The title and body lines as the line table holds them.
  static std::vector<std::string> table_lines(std::int32_t from, std::int32_t count) {
    std::vector<std::string> lines;
    for (std::int32_t i = from; i < from + count; ++i) {
      const LibraryLine line(kLineTable + LibraryLine::kBytes * static_cast<std::uint32_t>(i));
      lines.push_back(peek_string(line.text().get(), line.length().get()));
    }
    return lines;
  }
  static std::vector<std::string> titles() {
    return table_lines(0, state().title_line_count().get());
  }
  static std::vector<std::string> bodies() {
    // The body starts at the entry behind the last title line, so without title lines it starts at
    // entry 0.
    return table_lines(state().title_line_count().get(), state().body_line_count().get());
  }

  void draw(std::uint32_t record) {
    texts_.clear();
    clear_neighbour_calls();
    game_call<GameFn::library_page_draw>(kState, record);
  }

  std::vector<DrawnText> texts_;
};

std::string page_letters(std::size_t n, char c = 'a') { return std::string(n, c); }

std::vector<std::uint32_t> first_words(const RecordedCall& call, std::size_t n) {
  return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace

TEST_F(LibraryPage, WrapTableOfTitlesAndBodies) {
  // 20 + 1 + 20 + 1 + 11 = 53 characters, one full line. Followed by a space it stays whole;
  // followed by a break it is cut after the second word, giving lines of 41 and 11.
  const std::string words53 =
      page_letters(20) + " " + page_letters(20, 'b') + " " + page_letters(11, 'c');
  // A title drops breaks and the spaces after them, while a body keeps a run of breaks as a line
  // of its own. A word of 60 has no space to cut at and is split at 53, leaving 7.
  const struct {
    const char* name;
    std::string title, body;
    std::vector<std::string> titles, bodies;
  } cases[] = {
      {"title of 53 then the end", page_letters(53), "", {page_letters(53)}, {}},
      {"title of 53 then a break is cut at its last space",
       words53 + "\rX",
       "",
       {page_letters(20) + " " + page_letters(20, 'b'), page_letters(11, 'c'), "X"},
       {}},
      {"title of 53 then a space", words53 + " X", "", {words53, "X"}, {}},
      {"word of 60", page_letters(60), "", {page_letters(53), page_letters(7)}, {}},
      {"letter, break, letter", "T", "a\rb", {"T"}, {"a", "\r", "b"}},
      {"letter, two breaks, letter", "T", "a\r\rb", {"T"}, {"a", "\r\r", "b"}},
      {"body ends in spaces after a full line",
       "T",
       page_letters(53) + "   ",
       {"T"},
       {page_letters(53), ""}},
      {"title breaks and spaces skipped", "\r  One\r\rTwo", "", {"One", "Two"}, {}},
      {"break behind spaces in the body", "T", "ab  \rcd", {"T"}, {"ab  ", "\r", "cd"}},
      {"spaces before a break in the body", "T", "ab\r  \rcd", {"T"}, {"ab", "\r", "", "\r", "cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_record(kRecord, c.title, c.body);
    // A value other than 0 beforehand shows that the wrap itself resets the scroll.
    state().page_scroll().set(3);
    game_call<GameFn::library_page_wrap_text>(kState, kRecord);
    EXPECT_EQ(titles(), c.titles);
    EXPECT_EQ(bodies(), c.bodies);
    EXPECT_EQ(state().page_scroll().get(), 0);
  }
}

TEST_F(LibraryPage, ARecordWithoutTitleOrBodyGivesNoLinesForIt) {
  make_record(kRecord, "Title", "Body");
  LibraryRecord(kRecord).title().set(0);
  game_call<GameFn::library_page_wrap_text>(kState, kRecord);
  EXPECT_EQ(titles(), std::vector<std::string>{});
  EXPECT_EQ(bodies(), std::vector<std::string>{"Body"});
  LibraryRecord(kRecord).body().set(0);
  game_call<GameFn::library_page_wrap_text>(kState, kRecord);
  EXPECT_EQ(bodies(), std::vector<std::string>{});
}

TEST_F(LibraryPage, TheLineTableHoldsAtMostItsThousandAndTwentyFourLines) {
  std::string body;
  // 1100 letters with a break after each would make 2200 body lines; the title takes one of the
  // 1024 entries, so 1023 are left and the rest is dropped.
  for (int i = 0; i < 1100; ++i) body += "w\r";
  make_record(kRecord, "T", body);
  game_call<GameFn::library_page_wrap_text>(kState, kRecord);
  EXPECT_EQ(state().title_line_count().get(), 1);
  EXPECT_EQ(state().body_line_count().get(), 1023);
}

// Without a picture one empty row parts the title from the body (34 pixels
// from line to line) and 16 lines fit a page; a picture 40 pixels high lies
// 27 pixels below the last title line, the body 10 pixels below it, and 14
// lines fit.
TEST_F(LibraryPage, BothLayoutsWithAndWithoutAPicture) {
  make_record(kRecord, "Two\rtitles", "First\rSecond");
  draw(kRecord);
  // Rows are 17 pixels apart and titles are centred on 415. The body starts at 79 + 34 = 113, and
  // its break is drawn as a row of its own, which puts "Second" two rows below "First".
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{415 - 9, 62, "Two"},
                                            {415 - 18, 79, "titles"},
                                            {200, 113, "First"},
                                            {200, 130, "\r"},
                                            {200, 147, "Second"}}));
  EXPECT_EQ(state().body_lines_per_page().get(), 16);
  EXPECT_EQ(calls_of(GameFn::select_font).at(0).arguments[0], 2u);
  EXPECT_EQ(first_words(calls_of(GameFn::fill_screen_rect).at(0), 5),
            (std::vector<std::uint32_t>{196, 55, 639, 356, 128}));
  const std::vector<RecordedCall> dirty = calls_of(GameFn::mark_rect_dirty);
  ASSERT_EQ(dirty.size(), 2u);
  EXPECT_EQ(first_words(dirty[0], 4), (std::vector<std::uint32_t>{196, 55, 639, 356}));
  EXPECT_EQ(first_words(dirty[1], 4), (std::vector<std::uint32_t>{192, 55, 640, 358}));

  make_record(kOtherRecord, "Pictured", "Body", 40);
  draw(kOtherRecord);
  const std::vector<RecordedCall> pictures = calls_of(GameFn::draw_picture);
  ASSERT_EQ(pictures.size(), 1u);
  // The picture shares the titles' centre: 415 - 20 / 2 = 405. Its top is 62 + 27 = 89 and its
  // bottom 129, so the body begins at 139.
  EXPECT_EQ(pictures[0].arguments[0], 405u);
  EXPECT_EQ(pictures[0].arguments[1], 62u + 17 + 10);
  EXPECT_EQ(pictures[0].arguments[2], kOtherRecord + 0x4000);
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{415 - 24, 62, "Pictured"},
                                            {200, 62 + 17 + 10 + 40 + 10, "Body"}}));
  EXPECT_EQ(state().body_lines_per_page().get(), 14);
  EXPECT_EQ(first_words(calls_of(GameFn::mark_rect_dirty).at(1), 4),
            (std::vector<std::uint32_t>{405, 89, 425, 129}));
}

TEST_F(LibraryPage, RedrawingThePageRecordKeepsItsScrollAndAnotherStartsAtTheTop) {
  make_record(kRecord, "T", "b0\rb1\rb2");
  make_record(kOtherRecord, "U", "c0");
  draw(kRecord);
  state().page_scroll().set(4);  // the page-down button moved it
  draw(kRecord);
  // The body's entries are b0, break, b1, break, b2, so scroll 4 starts at b2, which takes the
  // first body row at 62 + 34 = 96. The title does not scroll.
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{412, 62, "T"}, {200, 96, "b2"}}));
  EXPECT_EQ(state().page_record().get(), kRecord);

  draw(kOtherRecord);
  EXPECT_EQ(state().page_scroll().get(), 0);
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{412, 62, "U"}, {200, 96, "c0"}}));
}

TEST_F(LibraryPage, ATitleReachingTheBottomShowsNoBody) {
  std::string title;
  // Seventeen titles fill the rows from 62 to 62 + 16 * 17 = 334; the body would start 34 lower at
  // 368, below the last row drawn.
  for (int i = 0; i < 17; ++i) title += "t" + std::to_string(i) + "\r";
  make_record(kRecord, title, "body");
  draw(kRecord);
  ASSERT_EQ(texts_.size(), 17u);  // rows at 62 to 334; 351 is not drawn
  EXPECT_EQ(texts_.back().y, 334);
  EXPECT_EQ(texts_.back().text, "t16");
}

// The width is halved toward zero, and at most 1000 characters are measured.
TEST_F(LibraryPage, CentredTextHalvesItsWidthTowardZero) {
  // The measured width counts as a signed 16-bit number: 0x8006 is -32762, half of it -16381, and
  // taking that away moves the text right to 16376. A width of 1 halves to 0 and leaves x as it
  // is.
  const struct {
    std::int16_t x;
    std::uint32_t width;
    std::int32_t drawn_x;
  } cases[] = {{100, 7 * kGlyphWidth, 100 - 21}, {-5, 0x8006, -5 + 16381}, {10, 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // This replaces the fixture's measuring, so the width comes from the case and not from the
    // text. It holds c by reference and must not be called once the loop has moved on.
    fake_neighbour(GameFn::measure_text, [&c](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[1], 1000u);
      return c.width;
    });
    texts_.clear();
    poke_text(0x00A50000, "centred");
    game_call<GameFn::draw_text_centred>(std::int32_t{c.x}, 40, 0x00A50000u);
    EXPECT_EQ(texts_, (std::vector<DrawnText>{{c.drawn_x, 40, "centred"}}));
  }
}
