/*
 * Checks the functions that turn numbers, kind codes and indexes into short texts, and those that
 * choose between two name pointers. The formatters build their result in one shared guest buffer,
 * so a text has to be read before the next call replaces it. Their letters, signs and labels come
 * from guest memory, where the tests place marker texts such as "m" for the minus, so an expected
 * string shows which literal was used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/starmap/texts/text_formatting.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

struct KindCase {
  std::uint8_t code;
  std::uint32_t text;
};
// The codes and where their names lie, as the data image has them.
const std::vector<KindCase> kKindTexts = {
    {0x20, 0x4F6700}, {0x21, 0x4F6705}, {0x22, 0x4F670C}, {0x40, 0x4F6711}, {0x41, 0x4F6722},
    {0x42, 0x4F672C}, {0x43, 0x4F6736}, {0x44, 0x4F6743}, {0x45, 0x4F674D}, {0x46, 0x4F675D},
    {0x80, 0x4F676C}, {0x81, 0x4F677E}, {0x82, 0x4F679C}, {0x83, 0x4F67B9}, {0x84, 0x4F67C2}};

class TextFormatting : public WorldTextTest {
 protected:
  static std::string formatted() { return peek_text(kFormattedText); }
};

TEST_F(TextFormatting, AppendDecimalWritesTheMagnitudeBehindTheMinusText) {
  poke_text(0x4F67DE, "m");
  struct Case {
    std::int32_t value;
    const char* appended;
  };
  // Only the low 16 bits count, taken as signed: 0x10005 gives 5 and 0xFFFF gives -1. The
  // magnitude of -32768 does not fit a signed 16-bit value, yet it must still come out as 32768.
  for (const Case& test : {Case{0, "0"}, Case{32767, "32767"}, Case{-7, "m7"},
                           Case{-32768, "m32768"}, Case{0x10005, "5"}, Case{0xFFFF, "m1"}}) {
    poke_text(kRecords, "ab");
    game_call<GameFn::append_decimal>(test.value, kRecords);
    EXPECT_EQ(peek_text(kRecords), std::string("ab") + test.appended) << test.value;
  }
}

TEST_F(TextFormatting, AClassCodeIsTheLetterOfItsTensAndTheDigitOfItsUnits) {
  const ImageText literals[] = {{0x4F67CA, "A"}, {0x4F67CC, "B"}, {0x4F67CE, "C"},
                                {0x4F67D0, "D"}, {0x4F67D2, "E"}, {0x4F67D4, "F"},
                                {0x4F67D6, "?"}, {0x4F67D8, ">"}, {0x4F67DE, "m"}};
  poke_image_texts(literals, 0x4F67E0);
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // Division truncates toward zero, so -3 has tens 0 (A) and units -3 (m3), while -13 has tens -1,
  // which no letter covers, and gets the question mark. Tens of 6 and more get it too. 0x1002A is
  // cut to its low 16 bits, 42, hence E2.
  for (const Case& test :
       {Case{42, "E2>"}, Case{75, "?5>"}, Case{9, "A9>"}, Case{0, "A0>"}, Case{59, "F9>"},
        Case{60, "?0>"}, Case{-3, "Am3>"}, Case{-13, "?m3>"}, Case{0x1002A, "E2>"}}) {
    EXPECT_EQ(game_call<GameFn::format_class_code>(test.value), kFormattedText);
    EXPECT_EQ(formatted(), test.text) << test.value;
  }
}

TEST_F(TextFormatting, TenthsAreTheTensAPointAndTheUnits) {
  const ImageText literals[] = {{0x4F67D9, "~"}, {0x4F67DB, "."}, {0x4F67DD, ""}, {0x4F67DE, "m"}};
  poke_image_texts(literals, 0x4F67E0);
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // The sign is written from its own literal, "~", before the tens. That keeps it for -5, whose
  // tens are 0, and the "m" of the plain decimal minus must not show up in the result.
  for (const Case& test : {Case{123, "12.3"}, Case{-5, "~0.5"}, Case{0, "0.0"},
                           Case{-32768, "~3276.8"}, Case{32767, "3276.7"}, Case{-10, "~1.0"}}) {
    // Old text in the buffer proves that the result replaces it and is not appended.
    poke_text(kFormattedText, "left over");
    EXPECT_EQ(game_call<GameFn::format_tenths>(test.value), kFormattedText);
    EXPECT_EQ(formatted(), test.text) << test.value;
  }
  // The text behind the units.
  poke_text(0x4F67DD, "!");
  game_call<GameFn::format_tenths>(7);
  EXPECT_EQ(formatted(), "0.7!");
}

TEST_F(TextFormatting, KindNamesAndIndexLabels) {
  const auto name_of = [](std::size_t i) { return "k" + std::to_string(i); };
  for (std::size_t i = 0; i < kKindTexts.size(); ++i) poke_text(kKindTexts[i].text, name_of(i));
  for (std::size_t i = 0; i < kKindTexts.size(); ++i) {
    EXPECT_EQ(game_call<GameFn::get_kind_name>(kKindTexts[i].code), kFormattedText);
    EXPECT_EQ(formatted(), name_of(i));
  }
  // Only the code's low byte counts; an unknown code leaves the last name.
  game_call<GameFn::get_kind_name>(0x141);
  // 0x141 is cut to 0x41, the fifth entry of the table, so its name is k4. The unknown 0x23 then
  // returns the same buffer with k4 still in it.
  EXPECT_EQ(formatted(), "k4");
  EXPECT_EQ(game_call<GameFn::get_kind_name>(0x23), kFormattedText);
  EXPECT_EQ(formatted(), "k4");

  // Labels are one letter and a terminator, 2 bytes apart. Fifteen of them end at 0x4F67FE, where
  // the text for all higher indexes lies.
  for (std::uint32_t i = 0; i < 15; ++i)
    poke_text(0x4F67E0 + 2 * i, std::string(1, static_cast<char>('a' + i)));
  poke_text(0x4F67FE, "z");
  struct Case {
    std::uint32_t index;
    const char* label;
  };
  // The index is cut to its low byte, so 0x103 reads label 3, and 0x80 and 0xFF count as large
  // values, not as negative ones.
  for (const Case& test : {Case{0, "a"}, Case{14, "o"}, Case{15, "z"}, Case{0xFF, "z"},
                           Case{0x80, "z"}, Case{0x103, "d"}}) {
    EXPECT_EQ(game_call<GameFn::get_index_label>(test.index), kFormattedText);
    EXPECT_EQ(formatted(), test.label) << test.index;
  }
}

TEST_F(TextFormatting, AResultLongerThanItsBufferIsCut) {
  poke_text(0x4F6700, std::string(200, 'k'));
  // A guard byte just behind the buffer: the cut text and its terminator must fit in front of it.
  wr8(kFormattedText + kFormattedTextBytes, 0x5A);
  game_call<GameFn::get_kind_name>(0x20);
  EXPECT_EQ(formatted(), std::string(kFormattedTextBytes - 1, 'k'));
  EXPECT_EQ(rd8(kFormattedText + kFormattedTextBytes), 0x5A);
}

// The second name when there is one, else the +28 pointer itself.
TEST_F(TextFormatting, NameChoosersFallBackToTheName) {
  struct Case {
    GameFn chooser;
    std::uint32_t second_name_offset;
  };
  for (const Case& test :
       {Case{GameFn::get_field36_or_default, 36}, Case{GameFn::get_field44_or_default, 44},
        Case{GameFn::get_field48_or_default, 48}}) {
    // Clearing 16 words covers offset 48 and removes the second name written in the previous pass.
    poke_words(kRecords, std::vector<std::uint32_t>(16, 0));
    wr32(kRecords + 28, 0x4444);
    EXPECT_EQ(game_call_address(guest_address_of(test.chooser), kRecords), 0x4444u);
    wr32(kRecords + test.second_name_offset, 0x5555);
    EXPECT_EQ(game_call_address(guest_address_of(test.chooser), kRecords), 0x5555u);
  }
}

}  // namespace
