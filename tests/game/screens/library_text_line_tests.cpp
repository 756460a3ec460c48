// A record's title and body cut into lines of at most width / 8 characters
// for the text-list window.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/entry_library_test.h"

namespace {

using LibraryTextLines = EntryLibraryTest;

constexpr std::uint32_t kLinesRecord = 0x00A20000;
// The title has 0x1F00 bytes before the body begins, and the body has 0x2000 up to the end of the
// cleared range. Longer test texts need more room.
constexpr std::uint32_t kLinesTitle = kLinesRecord + 0x100, kLinesBody = kLinesRecord + 0x2000;

// The lines of a record with these texts (none: a pointer of 0), cut for
// `width` pixels; the array and every line are released again.
std::vector<std::string> lines_of(const std::optional<std::string>& title,
                                  const std::optional<std::string>& body, std::int32_t width) {
  // Clearing first leaves both text pointers at 0, which is how an absent title or body reaches
  // the routine, and removes the texts of the previous case.
  guest_zero_range(kLinesRecord, 0x4000);
  if (title) {
    poke_text(kLinesTitle, *title);
    wr32(kLinesRecord + 8, kLinesTitle);
  }
  if (body) {
    poke_text(kLinesBody, *body);
    wr32(kLinesRecord + 12, kLinesBody);
  }
  const std::uint32_t array = game_call<GameFn::library_text_lines_build>(0u, kLinesRecord, width);
  std::vector<std::string> lines;
  std::uint32_t at = array;
  for (; rd32(at) != 0; at += 4) {
    lines.push_back(peek_text(rd32(at)));
    game_call<GameFn::mem_free>(rd32(at), 0u, 0u);
  }
  // The array's block must hold its pointers and the closing 0 and nothing more: two lines make 12
  // bytes. The loop stopped on the 0, hence the extra 4.
  EXPECT_EQ(g_shell_fakes.blocks.back().size, at + 4 - array);
  game_call<GameFn::mem_free>(array, 0u, 0u);
  return lines;
}

std::string line_letters(std::size_t n, char c = 'a') { return std::string(n, c); }

}  // namespace

// The limit is width / 8 rounded down, at least 1 and at most 255: 39 pixels give 4 characters, 7
// give 1. At 56 pixels the first 7 characters of "ab cd efg" are "ab cd e", so the cut falls at
// the last space and leaves "ab cd" and "efg". In a title a carriage return only ends the line,
// while in a body a run of them becomes a line of its own.
TEST_F(LibraryTextLines, TitleAndBodyAreCutAtWordsWithinTheLimit) {
  const struct {
    const char* name;
    // An absent text gives a pointer of 0 and an empty one a pointer to an empty string. Neither
    // may produce a line.
    std::optional<std::string> title, body;
    std::int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      // 50 characters at 400 pixels; the space after character 45 is skipped.
      {"only space late",
       line_letters(45) + " " + line_letters(14, 'b'),
       "",
       400,
       {line_letters(45), line_letters(14, 'b')}},
      {"word longer than the limit",
       line_letters(70),
       "",
       400,
       {line_letters(50), line_letters(20)}},
      {"limit followed by a space", line_letters(50) + " b", "", 400, {line_letters(50), "b"}},
      {"width rounds down", "abcd efgh", "", 39, {"abcd", "efgh"}},
      {"cut at the last of several spaces", "ab cd efg", "", 56, {"ab cd", "efg"}},
      {"leading spaces and breaks skipped in the title", " \r \rTitle", "", 400, {"Title"}},
      {"title breaks at a carriage return", "One\rTwo", "", 400, {"One", "Two"}},
      {"trailing spaces after a full title",
       line_letters(50) + "   ",
       "",
       400,
       {line_letters(50), ""}},
      {"trailing spaces after a full body",
       "T",
       line_letters(50) + "  ",
       400,
       {"T", line_letters(50), ""}},
      {"short line keeps its trailing spaces", "T", "ab  ", 400, {"T", "ab  "}},
      {"body break line", "", "ab\rcd", 400, {"ab", "\r", "cd"}},
      {"body double break", "", "ab\r\rcd", 400, {"ab", "\r\r", "cd"}},
      {"break after spaces starts a line", "", "ab   \rcd", 400, {"ab   ", "\r", "cd"}},
      {"spaces before a break", "", "ab\r  \rcd", 400, {"ab", "\r", "\rcd"}},
      {"empty texts", "", "", 400, {}},
      {"no title", std::nullopt, "body", 400, {"body"}},
      {"no body", "title", std::nullopt, 400, {"title"}},
      {"neither", std::nullopt, std::nullopt, 400, {}},
      {"width below a character", "abc", "", 7, {"a", "b", "c"}},
      {"very wide width capped at 255",
       line_letters(300),
       "",
       100000,
       {line_letters(255), line_letters(45)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(c.title, c.body, c.width), c.lines);
  }
  // Checked after all cases, when lines_of has released every line and array, so whatever remains
  // is working memory the routine kept.
  EXPECT_TRUE(live_heap_blocks().empty());
}

// The body holds 400 words, each followed by a double break, far more than the limit allows. After
// the title at 0, words fall on odd places and breaks on even ones, so 317 is a word and 318, the
// last, a break. With the closing 0 the array has 320 entries.
TEST_F(LibraryTextLines, AtMostThreeHundredAndNineteenLinesAreMade) {
  std::string body;
  for (int i = 0; i < 400; ++i) body += "w\r\r";
  const std::vector<std::string> lines = lines_of("T", body, 400);
  ASSERT_EQ(lines.size(), 319u);
  EXPECT_EQ(lines[0], "T");
  EXPECT_EQ(lines[317], "w");
  EXPECT_EQ(lines[318], "\r\r");
}
