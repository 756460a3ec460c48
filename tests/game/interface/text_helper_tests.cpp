/*
 * Checks three small text routines against guest strings in a font whose characters are all six
 * pixels wide, so expected widths are multiples of six.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "tests/game/interface/fixed_width_text_test.h"

namespace {

class TextHelpers : public FixedWidthTextTest {};

}  // namespace

// The result is the width of what is kept: "abcd" measures 24, so a width of 23 leaves "abc" and
// gives 18.
TEST_F(TextHelpers, TruncationRemovesCharactersFromTheEndUntilTheStringFits) {
  const struct {
    std::string text;
    std::int32_t width;
    std::string kept;
    std::uint32_t result;
  } cases[] = {
      {"abcd", 24, "abcd", 24},  // exactly as wide as the width
      {"abcd", 23, "abc", 18},
      {"abcd", 6, "a", 6},
      {"abcd", 5, "", 0},
      {"abcd", 0, "", 0},
      {"abcd", -1, "", 0},  // a negative width stops at the empty string
      {"", -100, "", 0},
      {std::string(600, 'z'), 60, std::string(10, 'z'), 60},  // 500 characters measured
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text.size() << " characters, width " << c.width);
    const std::uint32_t string = guest_string(c.text);
    EXPECT_EQ(game_call<GameFn::truncate_text_to_width>(string, c.width), c.result);
    EXPECT_EQ(peek_text(string), c.kept);
  }
}

TEST_F(TextHelpers, UpperCaseIsMadeInPlace) {
  const std::uint32_t string = guest_string("abc xyZ\xE9{");
  // The result is the address of the terminator, nine characters on. Byte 0xE9 and '{', the code
  // right after 'z', must stay unchanged.
  EXPECT_EQ(game_call<GameFn::string_to_upper>(string), string + 9);
  EXPECT_EQ(peek_text(string), "ABC XYZ\xE9{");
}

TEST_F(TextHelpers, TheStubGivesZero) {
  // A nonzero register beforehand keeps a leftover value from passing for the zero.
  g_cpu.eax = 0x12345678;
  EXPECT_EQ(game_call<GameFn::stub_return_zero>(), 0u);
}
