/*
 * Runs show_closing_text against recorded fakes and checks what it draws, when it shows a page and
 * how it cleans up. SetUp lays markers, colours and names into guest memory and registers the
 * fakes; a test then chooses the text, the stream, the length of the sound or the poll that gives
 * a key, and calls show. The fakes move one shared guest clock on as lines are drawn and the sound
 * is serviced, so the times come out exact. The recorded calls are compared with lists joined from
 * an opening, the page parts and an ending, while drawn lines are collected separately with their
 * positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/shell_test_fixture.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/image_texts.h"

namespace {

// The game's data: the empty track name and the three markers, the palette
// table of the text's colours.
constexpr std::uint32_t kClosingNoTrack = 0x4F0BB4;
// The end of the four texts laid one behind the other, each with its terminator: 1 + 6 + 3 + 8 =
// 18 bytes, and 0x4F0BB4 + 18 is 0x4F0BC6.
constexpr std::uint32_t kClosingMarkersEnd = 0x4F0BC6;
constexpr std::uint32_t kClosingPaletteTable = 0x502C8C;
// The volume read from here must arrive as the last argument of sound_open_stream.
constexpr std::uint32_t kClosingVolMusic = 0x502AC0;

constexpr std::uint32_t kClosingTextName = 0x00300000;
constexpr std::uint32_t kClosingSoundName = 0x00300020;
// The blocks are spaced so that they do not overlap: 0xF000 bytes for the text, then 0x1000 for
// the line array, which is 1024 entries with the closing null. A longer test text has to stay
// within both.
constexpr std::uint32_t kClosingTextBlock = 0x00301000;
constexpr std::uint32_t kClosingLineArray = 0x00310000;
constexpr std::uint32_t kClosingLineTexts = 0x00311000;
constexpr std::uint32_t kClosingStream = 0x00B00000;
constexpr std::uint32_t kClosingStart = 1000;
// The clock units that drawing one line takes.
constexpr std::uint32_t kClosingDrawUnits = 100;

// A line drawn on the screen. The flush count tells the pages apart, since positions start over at
// the top of each page.
struct DrawnLine {
  std::int32_t x, y;
  std::string text;
  // Flushes of the frame before it was drawn.
  std::size_t flushes_before;
  friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

void PrintTo(const DrawnLine& line, std::ostream* out) {
  *out << "(" << line.x << ", " << line.y << ", \"" << line.text << "\", " << line.flushes_before
       << ")";
}

// The screen over faked neighbours: the text is served as a resource, split
// into lines at its line ends, and its lines drawn into a list; the clock
// goes on by one unit for each service of the sound and by kClosingDrawUnits
// for each line drawn; keys come at the polls a test names.
class ClosingText : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const ImageText texts[] = {{kClosingNoTrack, ""},
                               {kClosingNoTrack + 1, "SPACE"},
                               {kClosingNoTrack + 7, "SP"},
                               {kClosingNoTrack + 10, "NEWPAGE"}};
    poke_image_texts(texts, kClosingMarkersEnd);
    // Eight colours of three bytes, with values from 0x20 to 0x37, so that a shifted or swapped
    // colour can be seen in the palette.
    for (std::uint8_t i = 0; i < 24; ++i) wr8(kClosingPaletteTable + i, 0x20 + i);
    poke_text(kClosingTextName, "CLOSING.TXT");
    poke_text(kClosingSoundName, "CLOSING.RAW");
    wr32(kClosingVolMusic, 0x6000);
    wr32(kGameClock, kClosingStart);
    fake_neighbours();
  }

  void fake_neighbours() {
    recorder_.fake(GameFn::load_resource, 2, [this](const RecordedCall& call) -> std::uint32_t {
      // With no text set the resource counts as not loadable and the null answer sends the screen
      // into its fatal end.
      if (!text_) return 0;
      for (std::size_t i = 0; i < text_->size(); ++i)
        wr8(kClosingTextBlock + static_cast<std::uint32_t>(i),
            static_cast<std::uint8_t>((*text_)[i]));
      // The size pointer may be null, and then nothing is written. The fake adds no terminator to
      // the text; ending it is up to the screen.
      if (call.arguments[1] != 0)
        wr32(call.arguments[1], static_cast<std::uint32_t>(text_->size()));
      return kClosingTextBlock;
    });
    recorder_.fake(GameFn::apply_palette, 0, [this](const RecordedCall&) {
      // Copied at the moment of the call, to show that the colours are in place before the palette
      // is applied. The ten colours from 119 to 128 take in one neighbour on either side of the
      // eight that are set.
      palette_ = peek_bytes(kGamePalette + 3 * 119, 3 * 10);
      return 0u;
    });
    recorder_.fake(GameFn::wrap_text_lines, 3, [this](const RecordedCall& call) {
      split_text(read_guest_text(call.arguments[0]));
      return kClosingLineArray;
    });
    recorder_.fake(GameFn::sound_open_stream, 5, [this](const RecordedCall&) { return stream_; });
    // The wait for a page watches the clock, and during it no line is drawn, so this step of one
    // unit is what lets the wait end.
    recorder_.fake(GameFn::sound_service, 0, [](const RecordedCall&) {
      wr32(kGameClock, rd32(kGameClock) + 1);
      return 0u;
    });
    recorder_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall&) {
      // The high bit makes the whole word nonzero though the sound has ended. A caller that tested
      // more than the low byte would wait forever.
      if (sounding_for_ == 0) return 0x100u;  // only the low byte counts
      --sounding_for_;
      return 1u;
    });
    // Polls count from 0 and a single one of them answers Escape. After a run that a key ended,
    // polls_ is therefore key_at_poll_ + 1.
    recorder_.fake(GameFn::key_poll_char, 0,
                   [this](const RecordedCall&) { return polls_++ == key_at_poll_ ? 0x1Bu : 0u; });
    // The flushes are counted at this moment, so the number says on which page the line was drawn.
    // The clock moves on afterwards, so a page's drawing time counts toward its showing time.
    recorder_.fake(GameFn::draw_text, 3, [this](const RecordedCall& call) {
      drawn_.push_back({static_cast<std::int32_t>(call.arguments[0]),
                        static_cast<std::int32_t>(call.arguments[1]),
                        read_guest_text(call.arguments[2]),
                        recorder_.calls_of(GameFn::N_hr_flush).size()});
      wr32(kGameClock, rd32(kGameClock) + kClosingDrawUnits);
      return 0u;
    });
    recorder_.fake(GameFn::fade_sound_and_palette, 2, [this](const RecordedCall&) {
      fade_clocks_.push_back(rd32(kGameClock));
      return 0u;
    });
    // The number given with each fake is the count of argument words that end up in the record.
    for (const GameFn recorded : {GameFn::music_play, GameFn::mark_rect_dirty})
      recorder_.fake(recorded, 4);
    for (const GameFn recorded :
         {GameFn::sound_set_master_volume, GameFn::clear_screen, GameFn::select_font,
          GameFn::sound_release, GameFn::free_text_lines, GameFn::release_resource})
      recorder_.fake(recorded, 1);
    for (const GameFn recorded :
         {GameFn::hide_mouse_cursor, GameFn::show_mouse_cursor, GameFn::save_text_state,
          GameFn::restore_text_state, GameFn::N_hr_flush})
      recorder_.fake(recorded, 0);
  }

  // The line array as the wrapper makes it: one entry per line end, the
  // line's text without its CR, and a null entry after the last.
  void split_text(const std::string& text) {
    std::uint32_t entry = kClosingLineArray;
    std::uint32_t line_text = kClosingLineTexts;
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = text.find('\n', begin);
      // A last line without a line end still counts. begin then becomes size + 1, which ends the
      // loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(begin, end - begin);
      // The CR has to go before markers are compared, or "SPACE\r" would not match "SPACE". An
      // empty line stays as an entry with an empty text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      poke_text(line_text, line);
      wr32(entry, line_text);
      entry += 4;
      // One byte more than the line, so that the next text does not overwrite the terminator.
      line_text += static_cast<std::uint32_t>(line.size()) + 1;
      begin = end + 1;
    }
    wr32(entry, 0);
  }

  void show() { game_call<GameFn::show_closing_text>(kClosingTextName, kClosingSoundName); }

  // The calls other than the key polls, the drawing and the services of the
  // sound, in order.
  std::vector<RecordedCall> screen_calls() const {
    return recorder_.calls_among(
        {GameFn::load_resource, GameFn::music_play, GameFn::sound_set_master_volume,
         GameFn::hide_mouse_cursor, GameFn::clear_screen, GameFn::apply_palette,
         GameFn::fade_sound_and_palette, GameFn::save_text_state, GameFn::select_font,
         GameFn::wrap_text_lines, GameFn::sound_open_stream, GameFn::mark_rect_dirty,
         GameFn::N_hr_flush, GameFn::sound_is_playing, GameFn::sound_release,
         GameFn::free_text_lines, GameFn::restore_text_state, GameFn::show_mouse_cursor,
         GameFn::release_resource});
  }
  // The services of the sound between two recorded calls of other functions.
  std::size_t services_between(GameFn after, GameFn before) const;

  // The fakes capture `this` and use the fields below, so a test may change those after SetUp and
  // the next call sees the new value.
  GameCallRecorder recorder_;
  // Unset means that loading fails, which is not the same as an empty text.
  std::optional<std::string> text_;
  std::uint32_t stream_ = kClosingStream;
  // The number of questions that sound_is_playing answers with yes before the sound has ended.
  std::uint32_t sounding_for_ = 0;
  // The default is a poll number that no test reaches, so no key comes.
  std::uint32_t key_at_poll_ = ~0u;
  std::uint32_t polls_ = 0;
  std::vector<DrawnLine> drawn_;
  std::vector<std::uint32_t> fade_clocks_;
  std::vector<std::uint8_t> palette_;
};

// Counts from the first call of `after` to the next call of `before`. Further calls of `after` do
// not start the count again, so a whole loop of questions and services is measured. If `before`
// never comes, the count up to the end of the record is returned.
std::size_t ClosingText::services_between(GameFn after, GameFn before) const {
  std::size_t services = 0;
  bool counting = false;
  for (const RecordedCall& call : recorder_.calls()) {
    if (call.function == after) {
      counting = true;
    } else if (call.function == before && counting) {
      return services;
    } else if (call.function == GameFn::sound_service && counting) {
      ++services;
    }
  }
  return services;
}

// What every screen does before its first line.
std::vector<RecordedCall> opening_calls(std::uint32_t text_size) {
  // The order matters: the text is loaded before anything is changed, so a failed load leaves
  // nothing to undo, and the old picture is faded out before the text state is saved and the lines
  // are wrapped.
  return {{GameFn::load_resource, {kClosingTextName, text_size}},
          {GameFn::music_play, {kClosingNoTrack, 0, 0, 0}},
          {GameFn::sound_set_master_volume, {0x7FFF}},
          {GameFn::hide_mouse_cursor, {}},
          {GameFn::clear_screen, {128}},
          {GameFn::apply_palette, {}},
          {GameFn::fade_sound_and_palette, {2, 2}},
          {GameFn::save_text_state, {}},
          {GameFn::select_font, {8}},
          {GameFn::wrap_text_lines, {kClosingTextBlock, 8, 710}},
          {GameFn::sound_open_stream, {0, kClosingSoundName, 0, 0, 0x6000}}};
}

// The page is drawn unseen, marked and flushed, and only then faded in.
const RecordedCall kClosingPageShown[] = {{GameFn::mark_rect_dirty, {10, 25, 620, 455}},
                                          {GameFn::N_hr_flush, {}},
                                          {GameFn::fade_sound_and_palette, {1, 2}}};
const RecordedCall kClosingNextPage[] = {{GameFn::fade_sound_and_palette, {2, 2}},
                                         {GameFn::clear_screen, {128}}};
// The common ending, whether the text ran out or a key was pressed. The text block goes last,
// after the lines made from it.
const RecordedCall kClosingEnd[] = {{GameFn::free_text_lines, {kClosingLineArray}},
                                    {GameFn::restore_text_state, {}},
                                    {GameFn::show_mouse_cursor, {}},
                                    {GameFn::release_resource, {kClosingTextBlock}}};

// Appends any mix of arrays and vectors in the order given. The first list is taken by value, so
// the caller's list stays as it was.
template <typename... Parts>
std::vector<RecordedCall> joined(std::vector<RecordedCall> calls, const Parts&... parts) {
  (calls.insert(calls.end(), std::begin(parts), std::end(parts)), ...);
  return calls;
}

// The size argument of `load_resource` is a local of the screen: recorded
// as it came, it is not checked.
std::vector<RecordedCall> with_size_slot(std::vector<RecordedCall> expected,
                                         const std::vector<RecordedCall>& actual) {
  // With an empty list on either side nothing is copied, and the comparison that follows reports
  // the difference.
  if (!expected.empty() && !actual.empty()) expected[0].arguments[1] = actual[0].arguments[1];
  return expected;
}

}  // namespace

TEST_F(ClosingText, DrawsThePagesAndShowsEachForItsTimeThenLetsTheSoundEnd) {
  // A leading '>' indents to x 40 and a tab sends the rest to x 300. A text line takes 21 rows;
  // SPACE and the empty line together add 31, so the third drawn row is at 25 + 21 + 31 = 77, and
  // SP adds 21, which gives 119. SPACEX is drawn, as a marker must match the whole line. The last
  // byte of the resource is given up to end the text, so "Last words." loses its full stop.
  text_ =
      "First line\r\nSPACE\r\n\r\n>Indented\r\nSP\r\nLeft\tRight\r\n>Name\tRole\r\n"
      "NEWPAGE\r\nSPACEX\r\nLast words.";
  sounding_for_ = 3;
  show();

  const std::vector<RecordedCall> calls = screen_calls();
  // The sound answers yes three times and no once, which makes four questions. The text after the
  // last NEWPAGE is drawn, but no mark, flush or fade follows it before this wait.
  const RecordedCall playing{GameFn::sound_is_playing, {kClosingStream}};
  EXPECT_EQ(
      calls,
      with_size_slot(
          joined(opening_calls(0), kClosingPageShown, kClosingNextPage,
                 std::vector<RecordedCall>{
                     playing, playing, playing, playing, {GameFn::sound_release, {kClosingStream}}},
                 kClosingEnd),
          calls));
  EXPECT_EQ(drawn_, (std::vector<DrawnLine>{{10, 25, "First line", 0},
                                            {40, 77, "Indented", 0},
                                            {10, 119, "Left", 0},
                                            {300, 119, "Right", 0},
                                            {40, 140, "Name", 0},
                                            {300, 140, "Role", 0},
                                            {10, 25, "SPACEX", 1},
                                            {10, 46, "Last words", 1}}));
  // The page became visible after its six lines were drawn and faded out
  // when its time, counted from the start, was up.
  ASSERT_EQ(fade_clocks_.size(), 3u);
  // Entry 0 is the opening fade. The six drawn pieces take 600 units, so the page fades in at
  // 1600.
  EXPECT_EQ(fade_clocks_[1], kClosingStart + 6 * kClosingDrawUnits);
  // The 600 units of drawing are part of the 1105, which leaves 505 units of waiting once the page
  // is visible.
  EXPECT_EQ(fade_clocks_[2], kClosingStart + 1105);
  EXPECT_EQ(services_between(GameFn::sound_is_playing, GameFn::sound_release), 3u);

  // The outer three bytes at each end stay 0: colours 119 and 128 must not be touched.
  std::vector<std::uint8_t> palette(30, 0);
  for (std::uint8_t i = 0; i < 24; ++i) palette[3 + i] = 0x20 + i;
  EXPECT_EQ(palette_, palette);
}

TEST_F(ClosingText, AKeyEndsTheScreenAtOnceLeavingAShownPageOnScreen) {
  text_ = "One\r\nTwo\r\nNEWPAGE\r\nThree\r\n";
  // The sound would still be playing, yet the expected calls hold no question about it: after a
  // key the stream is released without waiting.
  sounding_for_ = 5;
  struct Case {
    std::uint32_t key_at_poll;
    std::size_t lines_drawn;
    bool page_shown;
  };
  // Polls 0 to 2 come before the lines; 3 and on during the page's wait.
  for (const Case& c :
       {Case{0, 0, false}, Case{2, 2, false}, Case{3, 2, true}, Case{40, 2, true}}) {
    SCOPED_TRACE(c.key_at_poll);
    // The same fixture serves all passes, so record, drawn lines, poll count and clock start
    // afresh; otherwise the key would be looked for at the wrong poll.
    recorder_.clear();
    drawn_.clear();
    polls_ = 0;
    key_at_poll_ = c.key_at_poll;
    wr32(kGameClock, kClosingStart);
    show();
    const std::vector<RecordedCall> calls = screen_calls();
    std::vector<RecordedCall> expected = opening_calls(0);
    // No kClosingNextPage follows: a key during the wait leaves the page neither faded out nor
    // cleared.
    if (c.page_shown) expected = joined(expected, kClosingPageShown);
    expected =
        joined(expected, std::vector<RecordedCall>{{GameFn::sound_release, {kClosingStream}}},
               kClosingEnd);
    EXPECT_EQ(calls, with_size_slot(expected, calls));
    EXPECT_EQ(drawn_.size(), c.lines_drawn);
    // Nothing may poll again after the key.
    EXPECT_EQ(polls_, c.key_at_poll + 1);
  }
}

TEST_F(ClosingText, WithoutASoundThereIsNoWaitForItAndNothingToRelease) {
  text_ = "Only line\r\n";
  // A null stream stands for a sound that could not be opened. It must be neither asked about nor
  // released, while the rest of the ending stays the same.
  stream_ = 0;
  show();
  const std::vector<RecordedCall> calls = screen_calls();
  EXPECT_EQ(calls, with_size_slot(joined(opening_calls(0), kClosingEnd), calls));
  EXPECT_EQ(drawn_, (std::vector<DrawnLine>{{10, 25, "Only line", 0}}));
}

TEST_F(ClosingText, AnEmptyResourceIsAnEmptyTextAndNothingBeforeItIsTouched) {
  text_ = "";
  // A guard byte. Ending the text in its last byte would, with a size of 0, write to the byte
  // before the block.
  wr8(kClosingTextBlock - 1, 0x5A);
  sounding_for_ = 1;
  show();
  EXPECT_EQ(rd8(kClosingTextBlock - 1), 0x5A);
  EXPECT_TRUE(drawn_.empty());
  const std::vector<RecordedCall> wraps = recorder_.calls_of(GameFn::wrap_text_lines);
  ASSERT_EQ(wraps.size(), 1u);
  EXPECT_EQ(read_guest_text(wraps[0].arguments[0]), "");
  // An empty text still goes through the normal ending: the sound is waited for and released, and
  // the block is given back.
  EXPECT_EQ(recorder_.calls_of(GameFn::sound_release).size(), 1u);
  EXPECT_EQ(recorder_.calls_of(GameFn::release_resource).size(), 1u);
}

TEST_F(ClosingText, ATextThatDoesNotLoadEndsTheGameNamingIt) {
  // text_ is left unset here, so the load answers null.
  EXPECT_THROW(show(), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(read_guest_text(g_service_fakes.fatals[0].message), "Cannot load resource CLOSING.TXT");
  // The load is the only call, so the game ends before music, cursor or palette are touched.
  EXPECT_EQ(recorder_.calls().size(), 1u);
}

TEST_F(ClosingText, ALongTextDrawsOnlyInsideThePageArea) {
  std::string text;
  for (int line = 0; line < 30; ++line) text += "Line " + std::to_string(line) + "\r\n";
  text += "NEWPAGE\r\n";
  // These push the position far below the page on the second page, so the text after them must not
  // be drawn either.
  for (int marker = 0; marker < 200; ++marker) text += "SPACE\r\n";
  text += "Far below\r\n";
  text_ = text;
  show();
  // Rows 25 to 455: twenty lines of 21 rows.
  ASSERT_EQ(drawn_.size(), 20u);
  for (std::size_t line = 0; line < drawn_.size(); ++line) {
    EXPECT_EQ(drawn_[line].y, 25 + 21 * static_cast<std::int32_t>(line));
    EXPECT_EQ(drawn_[line].text, "Line " + std::to_string(line));
  }
}
