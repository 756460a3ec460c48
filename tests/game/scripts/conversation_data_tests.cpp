/*
 * Tests the lookups and drawing that a conversation relies on: choosing a response from the guest
 * table, reading a two-number reference, and drawing text boxes out of a resource file. Each test
 * pokes its input into guest memory or the resource fakes, calls the code and compares the answer
 * or the recorded drawing calls. The response and text-box functions are called directly, since
 * the shared fixture replaces their game entries with fakes. Fakes keep their records between
 * cases, so a loop resets those it counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_responses.h"
#include "game/scripts/location_text_boxes.h"
#include "game/scripts/script_bindings.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/conversation_test.h"
#include "tests/game/support/conversation_texts.h"
#include "tests/game/support/binding_checks.h"

namespace {

// Serves both as a table row and as a query; in a row, -1 for the object or the target accepts
// whatever is asked.
struct ResponseEntry {
  std::int32_t verb, object, target;
};

class ResponseTableTest : public ConversationTest {
 protected:
  // Pokes the table with entries answering "0", "1", ... and its end.
  void table(const std::vector<ResponseEntry>& entries) {
    // The vector's size is the next entry's answer, so it has to start from empty for the answers
    // to be indexes.
    responses_.clear();
    std::uint32_t at = kDialogueResponseTable;
    for (const ResponseEntry& entry : entries) {
      const std::uint32_t text = fixture_block(4);
      poke_text(text, std::to_string(responses_.size()));
      responses_.push_back(text);
      wr32(at, static_cast<std::uint32_t>(entry.verb));
      wr32(at + 4, static_cast<std::uint32_t>(entry.object));
      wr32(at + 8, static_cast<std::uint32_t>(entry.target));
      wr32(at + 12, text);
      at += kDialogueResponseBytes;
    }
    // The end mark sits where the next row's verb would be. It also hides rows left by a longer
    // earlier case, and for an empty list it is the first word of the table.
    wr32(at, 0xFFFFFFFF);
  }
  // The answer's index ("-" for none).
  std::string find(std::int32_t verb, std::int32_t object, std::int32_t target) {
    const std::uint32_t response = dialogue_find_response(verb, object, target);
    return response == 0 ? "-" : peek_text(response);
  }

  std::vector<std::uint32_t> responses_;
};

TEST_F(ResponseTableTest, TheBestScoringEntryOfTheVerbAnswers) {
  struct Case {
    std::vector<ResponseEntry> entries;
    ResponseEntry query;
    const char* answer;
  };
  // In the scores below the lowest digit belongs to the object and the next to the target: 2 for
  // an equal value, 1 for -1. So {5, 8, -1} asked with object 8 and target 1 gives 0x212. An entry
  // of the right verb answers even when neither object nor target fits, as {5, 7, 9} does for 3
  // and 4. In the target classes equality is not enough: 0x8000 does not answer itself, and
  // 0x80003 is answered by 0x80000 but loses to -1 when the row holds 0x80003.
  const std::vector<Case> cases = {
      // The exact match (0x222) ends the search; 0x212 wins without it.
      {{{5, 7, -1}, {5, 7, 9}, {5, 7, 9}}, {5, 7, 9}, "1"},
      {{{5, 7, -1}, {5, 7, 9}}, {5, 7, 3}, "0"},
      // 0x211 then 0x212; swapped, the earlier 0x212 is kept.
      {{{5, -1, -1}, {5, 8, -1}}, {5, 8, 1}, "1"},
      {{{5, 8, -1}, {5, -1, -1}}, {5, 8, 1}, "0"},
      // Ties keep the earlier entry.
      {{{5, 8, -1}, {5, 8, -1}}, {5, 8, 1}, "0"},
      // Another verb never answers.
      {{{5, 7, 9}}, {6, 7, 9}, "-"},
      {{{6, 1, 2}, {5, 7, 9}}, {5, 3, 4}, "1"},
      // The target's classes.
      {{{5, 7, 0x8000}}, {5, 7, 0x8000}, "-"},
      {{{5, 7, 0x80000}, {5, 7, -1}}, {5, 7, 0x80003}, "0"},
      {{{5, 7, 0x80003}, {5, 7, -1}}, {5, 7, 0x80003}, "1"},
      {{}, {5, 7, 9}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.query.verb << "," << c.query.object << ","
                                    << c.query.target);
    table(c.entries);
    EXPECT_EQ(find(c.query.verb, c.query.object, c.query.target), c.answer);
  }
}

TEST_F(ResponseTableTest, ReferencesGiveTwoNumbers) {
  struct Case {
    const char* text;
    std::int32_t first, second;
    std::size_t debug_lines;
  };
  // The results start at the '@'; text before it costs a debug line but does not stop the parse. A
  // missing number is -1. Each field of the last case has 18 characters, of which 15 are used:
  // thirteen zeros and "12", or thirteen zeros and "34".
  const std::vector<Case> cases = {
      {"1@12,3", 12, 3, 1},
      {"@12,3 4", 12, 3, 0},
      {"@12,3", 12, 3, 0},
      {"#12,3", -1, -1, 0},
      {"12,3", -1, -1, 1},
      {"1", -1, -1, 1},
      {"@12", 12, -1, 0},
      {"@000000000000012999,000000000000034999", 12, 34, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reset for each case, so that the print count belongs to this parse alone.
    g_service_fakes = {};
    const std::uint32_t text = fixture_block(64);
    // Two adjacent words, one for each number the parser writes.
    const std::uint32_t numbers = fixture_block(8);
    poke_text(text, c.text);
    game_call<GameFn::dialogue_parse_reference>(text, numbers, numbers + 4);
    EXPECT_EQ(rds32(numbers), c.first);
    EXPECT_EQ(rds32(numbers + 4), c.second);
    EXPECT_EQ(g_service_fakes.prints.size(), c.debug_lines);
  }
}

// Boxes drawn from text-box files served as resources "B21_4.TXT".
class TextBoxTest : public ConversationTest {
 protected:
  void SetUp() override {
    ConversationTest::SetUp();
    // The file name and the six-number scan are driven by format texts in guest memory, so both
    // must be there before a box is drawn.
    poke_text(kTextBoxFileNameFormat, "B%d_%d.TXT");
    poke_text(kTextBoxNumbersFormat, "%d %d %d %d %d %d");
    fake_neighbour(GameFn::select_font);
    fake_neighbour(GameFn::fill_screen_rect);
    fake_neighbour(GameFn::mark_rect_dirty);
    fake_neighbour(GameFn::draw_text, [this](const RecordedCall& call) {
      // Copied during the call, because the recorder keeps only the address and the buffer may
      // hold another line by the time the calls are examined.
      drawn_.push_back(peek_text(call.arguments[2]));
      return 0u;
    });
  }
  void serve(const std::string& file) {
    g_resource_blobs.blobs["B21_4.TXT"] = Bytes(file.begin(), file.end());
  }
  // The drawing as lines: "font 3", "fill 10 20 110 70", "text 10 20 'x'".
  std::vector<std::string> draw(std::int32_t box) {
    clear_trace();
    // Has to be emptied together with the recorded calls: the n-th draw_text call is paired with
    // drawn_[n] below.
    drawn_.clear();
    // The runner's fixture fakes the game function; this is its body.
    draw_location_text_box(kConversationLocation, kConversationBoxNumber, box);
    std::vector<std::string> lines;
    std::size_t text = 0;
    for (const NeighbourCall& call : calls_among({GameFn::select_font, GameFn::fill_screen_rect,
                                                  GameFn::mark_rect_dirty, GameFn::draw_text})) {
      const auto i = [&](int n) { return std::to_string(static_cast<std::int32_t>(call.arguments[n])); };
      if (call.function == GameFn::select_font) lines.push_back("font " + i(0));
      if (call.function == GameFn::fill_screen_rect)
        lines.push_back("fill " + i(0) + " " + i(1) + " " + i(2) + " " + i(3) + " " + i(4));
      if (call.function == GameFn::mark_rect_dirty)
        lines.push_back("mark " + i(0) + " " + i(1) + " " + i(2) + " " + i(3));
      if (call.function == GameFn::draw_text)
        lines.push_back("text " + i(0) + " " + i(1) + " '" + drawn_[text++] + "'");
    }
    return lines;
  }

  std::vector<std::string> drawn_;
};

using Lines = std::vector<std::string>;

TEST_F(TextBoxTest, EveryEntryOfTheNumberIsDrawnInFileOrder) {
  serve(sample_text_box_file());
  // Two entries carry number 3 and both are drawn. Box 5 has no text, so only its rectangle
  // appears, and number 9 is absent from the file.
  EXPECT_EQ(draw(3), (Lines{"font 258", "fill 10 20 110 70 128", "mark 10 20 110 70",
                            "text 10 20 'One'", "text 10 36 'Two'", "font 2",
                            "fill 30 40 40 50 128", "mark 30 40 40 50", "text 30 40 'Last'"}));
  EXPECT_EQ(draw(5), (Lines{"font 1", "fill 1 2 4 6 128", "mark 1 2 4 6"}));
  EXPECT_EQ(draw(9), Lines{});
  // One release for each draw, the one that found no entry included.
  EXPECT_EQ(g_resource_blobs.releases.size(), 3u);
}

TEST_F(TextBoxTest, AFileEndingInsideAnEntryStopsTheScan) {
  struct Case {
    const char* file;
    Lines lines;
  };
  // The entry "3 1 2 3 4 1" is box 3 at 1,2, three wide and four high, in font 1, so the rectangle
  // ends at 1 + 3 = 4 and 2 + 4 = 6.
  const Lines filled = {"font 1", "fill 1 2 4 6 128", "mark 1 2 4 6"};
  Lines first_line = filled;
  first_line.push_back("text 1 2 'Aa'");
  // Nothing is drawn before the '@' is reached. After it a line needs an end: "Aa" followed by a
  // carriage return is drawn, while "Bb", cut off by the end of the file, is not.
  const std::vector<Case> cases = {
      {"3 1 2 3 4 1 no text mark", {}},
      {"3 1 2 3 4 1 @Aa\r\nBb", first_line},
      {"3 1 2 3 4 1 @Aa\r", first_line},
      {"3 1 2 3 4 1 @", filled},
      {"4 1 2 3 4 1 @Aa", {}},
      {"# only a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    serve(c.file);
    g_resource_blobs.releases.clear();
    EXPECT_EQ(draw(3), c.lines);
    EXPECT_EQ(g_resource_blobs.releases.size(), 1u);
  }
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(TextBoxTest, LongLinesAreCutAndAMissingFileIsOneDebugLine) {
  serve("3 1 2 3 4 1 @" + std::string(200, 'x') + "@");
  // One byte of the line buffer is kept for the terminator, so 200 characters shrink to
  // kTextBoxLineBytes - 1.
  EXPECT_EQ(draw(3).back(), "text 1 2 '" + std::string(kTextBoxLineBytes - 1, 'x') + "'");
  // With no blobs left the file cannot be found; the prints are reset so that only this draw is
  // counted.
  g_resource_blobs.blobs.clear();
  g_service_fakes = {};
  EXPECT_EQ(draw(3), Lines{});
  EXPECT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_FALSE(read_past_a_resource());
}

// Needs no fixture, as it only asks whether the listed functions have a binding and calls none of
// them.
TEST(ConversationBindingTest, TheConversationFunctionsAreBound) {
  const std::vector<GameFn> functions = {GameFn::dialogue_run, GameFn::dialogue_say_text,
                                         GameFn::dialogue_find_response,
                                         GameFn::dialogue_parse_reference,
                                         GameFn::draw_location_text_box};
  EXPECT_TRUE(unbound_game_functions(functions).empty());
}

}  // namespace
