/*
 * Checks how the game fills and frees its table of ten fonts. Loading runs once against real loose
 * files and once with load_resource faked, which exposes the names it asks for; freeing runs on
 * made-up addresses with release_resource recorded. The fixture pokes the name format, which the
 * loader reads from guest memory, so a test can replace it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kFontNameFormat = 0x4F0E98;
constexpr std::uint8_t kFontFileDirectory = 0x40;
constexpr std::uint32_t kMissingFont = 4;

// Font n: 1-bit for even n, 8-bit for odd n, each with its own glyph widths.
Bytes font_file(std::uint32_t n) {
  // A width of n + 1 makes the files differ, so a font loaded into the wrong entry fails the
  // comparison.
  const auto width = static_cast<std::uint8_t>(n + 1);
  if (n % 2 == 0) {
    return one_bit_font({.first_code = 'A', .height = 2, .row_length = 1},
                        {{width, {"X.X", ".X."}}, {2, {"XX", "XX"}}, {1, {"X", "."}}});
  }
  return eight_bit_font({.first_code = 'A', .height = 2, .row_length = 1, .cell_width = 2},
                        {{width, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}});
}

std::uint32_t entry(std::uint32_t n) { return rd32(kFontTable + 4 * n); }

class FontTableLoading : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_text(kFontNameFormat, "FONT%d.FNT");
  }
};

}  // namespace

TEST_F(FontTableLoading, FillsTheTenEntriesAMissingFontWith0AndMakesFont0Current) {
  for (std::uint32_t n = 0; n < kFontCount; ++n) {
    // Filled with a value that is not 0, so the missing font's entry shows that the loader wrote
    // the 0 itself.
    wr32(kFontTable + 4 * n, 0xDEADBEEF);
    if (n == kMissingFont) continue;
    const std::string name = "FONT" + std::to_string(n) + ".FNT";
    add_loose_file("hd/GAME/" + name, name, kFontFileDirectory, font_file(n));
  }
  const std::uint32_t result = game_call<GameFn::load_fonts>();

  for (std::uint32_t n = 0; n < kFontCount; ++n) {
    SCOPED_TRACE(n);
    if (n == kMissingFont) {
      EXPECT_EQ(entry(n), 0u);
    } else {
      const Bytes expected = font_file(n);
      // The entry must point at the file's bytes as they were stored, in both formats.
      EXPECT_EQ(peek_bytes(entry(n), expected.size()), expected);
    }
  }
  EXPECT_EQ(result, entry(0));
  EXPECT_EQ(TextState::font.get(), entry(0));
  // A missing font is no fatal error; its entry is simply 0.
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(FontTableLoading, ANameLongerThanItsBufferIsCut) {
  poke_text(kFontNameFormat, "%d-A-FONT-NAME-OF-MANY-LETTERS.FNT");
  std::vector<std::string> names;
  GameCallRecorder recorder;
  recorder.fake(GameFn::load_resource, 2, [&](const RecordedCall& call) {
    names.push_back(peek_text(call.arguments[0]));
    // Answering 0 makes every font look missing, and the loader must still ask for all ten.
    return 0u;
  });
  game_call<GameFn::load_fonts>();

  ASSERT_EQ(names.size(), kFontCount);
  for (std::uint32_t n = 0; n < kFontCount; ++n)
    EXPECT_EQ(names[n], std::to_string(n) + "-A-FONT-NAME-OF-MA");
  for (const RecordedCall& call : recorder.calls()) EXPECT_EQ(call.arguments[1], 0u);
}

TEST_F(FontTableLoading, FreeingReleasesTheLoadedFontsHighestFirst) {
  // Gaps lie between the loaded fonts, so the test shows that 0 entries are passed over: the
  // releases are for entries 9, 6, 3, 2 and 0.
  const std::uint32_t fonts[kFontCount] = {0x1000, 0, 0x3000, 0x4000, 0, 0, 0x7000, 0, 0, 0xA000};
  for (std::uint32_t n = 0; n < kFontCount; ++n) wr32(kFontTable + 4 * n, fonts[n]);
  GameCallRecorder recorder;
  recorder.fake(GameFn::release_resource, 1);
  game_call<GameFn::free_fonts>();

  EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{{GameFn::release_resource, {0xA000}},
                                                         {GameFn::release_resource, {0x7000}},
                                                         {GameFn::release_resource, {0x4000}},
                                                         {GameFn::release_resource, {0x3000}},
                                                         {GameFn::release_resource, {0x1000}}}));
  // Freeing leaves the table as it was, so the entries still hold the released addresses.
  for (std::uint32_t n = 0; n < kFontCount; ++n) EXPECT_EQ(entry(n), fonts[n]);
}
