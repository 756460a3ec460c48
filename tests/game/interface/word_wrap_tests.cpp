/*
 * Wraps guest strings in a font of six-pixel characters and compares the resulting array of line
 * strings, along with the heap blocks behind it. Each call to wrap returns an array that
 * free_text_lines releases together with its lines, and the tests of heap use rely on that
 * pairing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/fixed_width_text_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Seven glyphs are narrower than this width, eight are not.
constexpr std::uint32_t kSevenFit = 7 * 6 + 3;

using Lines = std::vector<std::string>;

class WordWrap : public FixedWidthTextTest {
 protected:
  static std::uint32_t wrap(std::uint32_t text, std::uint32_t width) {
    return game_call<GameFn::wrap_text_lines>(text, 0x1234u, width);
  }
};

}  // namespace

// A run of white space holding line breaks gives a single empty line, however many breaks it has.
// A width break gives none and drops the white space around it, even a line break in there.
// Without white space among the first seven characters the line is cut after five: "abcdefghij"
// becomes "abcde" and "fghij".
TEST_F(WordWrap, LinesBreakAtLineBreaksAndAtTheLastWhiteSpaceThatFits) {
  const struct {
    const char* what;
    std::string text;
    Lines lines;
  } cases[] = {
      {"an empty text", "", {""}},
      {"white space only", " \t\r\n ", {""}},
      {"leading white space", "  \tabc", {"abc"}},
      {"A LF B", "A\nB", {"A", "", "B"}},
      {"A CR LF B", "A\r\nB", {"A", "", "B"}},
      {"breaks and white space after a break", "A\n \r\n\n B", {"A", "", "B"}},
      {"a trailing LF", "A\n", {"A", ""}},
      {"white space inside a line", "a  b\tc", {"a  b\tc"}},
      {"white space in front of a break", "ab  \ncd", {"ab  ", "", "cd"}},
      {"white space in front of a width break", "a b c d e f", {"a b c", "d e f"}},
      {"words of seven", "abc def ghi", {"abc", "def ghi"}},
      {"a word too long", "abcdefghij", {"abcde", "fghij"}},
      {"a long first word", "abcdefg hij", {"abcde", "fg hij"}},
      {"a break in the skipped white space", "abcdef  \nxyz", {"abcdef", "xyz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t lines = wrap(guest_string(c.text), kSevenFit);
    EXPECT_EQ(lines_of(lines), c.lines);
    game_call<GameFn::free_text_lines>(lines);
  }
  EXPECT_TRUE(live_heap_blocks().empty());
}

// The cut for a word that is too long never goes below one character, or wrapping would not
// advance. At width 18 only two characters are narrower than the width, so "abcdef" loses one
// character per line until the remaining "ef" fits.
TEST_F(WordWrap, EveryLineTakesACharacterWhenTheWidthAdmitsFewerThanThree) {
  const struct {
    std::uint32_t width;
    std::string text;
    Lines lines;
  } cases[] = {
      {6, "abc", {"a", "b", "c"}},  // not one character fits
      {6, "ab cd", {"a", "b", "c", "d"}}, {0, "abc", {"a", "b", "c"}},
      {0xFFFB, "ab", {"a", "b"}},                                    // -5
      {12, "abc", {"a", "b", "c"}},                                  // one fits
      {12, "a\nb", {"a", "", "b"}},       {18, "abc", {"a", "bc"}},  // two fit
      {18, "a bc", {"a", "bc"}},          {18, "abcdef", {"a", "b", "c", "d", "ef"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " " << c.text);
    const std::uint32_t lines = wrap(guest_string(c.text), c.width);
    EXPECT_EQ(lines_of(lines), c.lines);
    game_call<GameFn::free_text_lines>(lines);
  }
}

TEST_F(WordWrap, OnlyTheLow16BitsOfTheWidthCount) {
  // 0x10000 + 45 has 45 in its low half, so the lines match those of the "words of seven" case.
  const std::uint32_t lines = wrap(guest_string("abc def ghi"), 0x10000 + kSevenFit);
  EXPECT_EQ(lines_of(lines), (Lines{"abc", "def ghi"}));
}

// Unlike an empty text, which gives one empty line, a null text gives 0 and allocates nothing.
TEST_F(WordWrap, ANullTextGivesNoArray) {
  EXPECT_EQ(wrap(0, kSevenFit), 0u);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

TEST_F(WordWrap, TheArrayGrowsBy127EntriesAndEachLineHasABlockOfItsOwn) {
  std::string text;
  // Each of the 100 pieces gives its own line and an empty one for its break, 200 in all, which is
  // more than the first 127 entries can hold.
  for (int i = 0; i < 100; ++i) text += "x" + std::to_string(i % 10) + "\n";
  const std::uint32_t lines = wrap(guest_string(text), kSevenFit);

  const Lines seen = lines_of(lines);
  ASSERT_EQ(seen.size(), 200u);
  EXPECT_EQ(seen[198], "x9");
  EXPECT_EQ(seen[199], "");
  std::vector<std::uint32_t> array_sizes;
  for (const HeapBlock& block : g_shell_fakes.blocks) {
    // Line blocks here are three bytes or one byte long, so the size test picks out just the
    // arrays of 508 and 1016 bytes.
    if (block.size % 4 == 0 && block.size >= 508) array_sizes.push_back(block.size);
  }
  EXPECT_EQ(array_sizes, (std::vector<std::uint32_t>{127 * 4, 254 * 4}));
  for (std::uint32_t i = 0; i < seen.size(); ++i) {
    const std::uint32_t line = rd32(lines + 4 * i);
    const auto block = std::find_if(g_shell_fakes.blocks.begin(), g_shell_fakes.blocks.end(),
                                    [line](const HeapBlock& b) { return b.address == line; });
    ASSERT_NE(block, g_shell_fakes.blocks.end());
    EXPECT_EQ(block->size, seen[i].size() + 1);
  }
  // 200 lines and the grown array remain; the smaller array has been released by now.
  EXPECT_EQ(live_heap_blocks().size(), 201u);

  game_call<GameFn::free_text_lines>(lines);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(WordWrap, FreeingNoArrayFreesNothing) {
  // The 0 that a null text gives can therefore be passed on to the release.
  game_call<GameFn::free_text_lines>(0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(WordWrap, ALineThatCannotBeAllocatedEndsTheGame) {
  expect_out_of_memory_end(4, 1, [] { wrap(guest_string("abc"), kSevenFit); });
}
