// Fonts and numbered texts loaded from files of a game root through the
// resource layer, a text drawn into the frame, and the frame flushed through
// the runtime's replacement of the named flush and the banked VESA driver
// into video memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/descriptors.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/image_texts.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint8_t kGameFileDirectory = 0x40;

Bytes text_file_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Fonts 0 and 1: 1-bit, 'H' and 'I'; font 2, the status texts' font: 8-bit,
// 'I' of two pixels in cells of three bytes.
Bytes end_to_end_font(int n) {
  if (n == 2) {
    return eight_bit_font({.first_code = 'I', .height = 2, .row_length = 1, .cell_width = 3},
                          {{2, {7, 8, 0xFF, 10, 11, 0xFF}}});
  }
  return one_bit_font({.first_code = 'H', .height = 2, .row_length = 1},
                      {{4, {"X.X", "XXX"}}, {2, {"X", "X"}}});
}

std::vector<std::uint8_t> part(const std::vector<std::uint8_t>& row, std::size_t x,
                               std::size_t count) {
  return {row.begin() + static_cast<std::ptrdiff_t>(x),
          row.begin() + static_cast<std::ptrdiff_t>(x + count)};
}

class TextEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
    rt_load_segment(SegmentRegister::es, kFlatDataSelector);
    use_loose_file_paths();
    const ImageText texts[] = {{0x4F0E98, "FONT%d.FNT"},   {0x4F10CF, "IFACE.BND"},
                               {0x4F10DA, "TEXT.TXT"},     {0x4F10E3, "%d %[^\n]"},
                               {0x4F1106, "No text room"}, {0x4F1116, "%d %[^\n]"},
                               {0x4F1189, "???"}};
    poke_image_texts(texts, 0x4F1190);
    for (int n = 0; n < 3; ++n) {
      const std::string name = "FONT" + std::to_string(n) + ".FNT";
      add_loose_file("hd/GAME/" + name, name, kGameFileDirectory, end_to_end_font(n));
    }
    add_loose_file("hd/GAME/TEXT.TXT", "TEXT.TXT", kGameFileDirectory,
                   text_file_bytes("# shown by the test\n7 HI\n8 I\n"));
  }

  VideoFixture video_;
};

}  // namespace

TEST_F(TextEndToEnd, ANumberedTextInALoadedFontReachesVideoMemory) {
  ASSERT_TRUE(VideoFixture::start());
  poke_bytes(VideoFixture::kFrame, Bytes(VideoFixture::kWidth * VideoFixture::kHeight, 0x20));
  game_call<GameFn::load_fonts>();
  game_call<GameFn::load_text_table>();

  game_call<GameFn::select_font>(0x4001u);
  game_call<GameFn::set_text_colours>(9u, 5u);
  game_call<GameFn::draw_text>(100, 50, game_call<GameFn::get_numbered_text>(7));
  game_call<GameFn::mark_rect_dirty>(0, 50, 639, 52);
  // The status box flushes the frame at once.
  game_call<GameFn::show_status_box>(game_call<GameFn::get_numbered_text>(8));

  // "HI" over its shadow one pixel right and down.
  EXPECT_EQ(part(VideoFixture::video_row(50), 99, 8),
            (Bytes{0x20, 9, 0x20, 9, 0x20, 9, 0x20, 0x20}));
  EXPECT_EQ(part(VideoFixture::video_row(51), 99, 8), (Bytes{0x20, 9, 9, 9, 5, 9, 5, 0x20}));
  EXPECT_EQ(part(VideoFixture::video_row(52), 99, 8), (Bytes{0x20, 0x20, 5, 5, 5, 0x20, 5, 0x20}));
  for (const std::uint32_t row : {50u, 51u, 52u})
    EXPECT_EQ(VideoFixture::video_row(row), VideoFixture::frame_row(row)) << row;
  // "I" of the status font in the cleared status box.
  EXPECT_EQ(part(VideoFixture::video_row(400), 62, 4), (Bytes{7, 8, 0, 0}));
  EXPECT_EQ(part(VideoFixture::video_row(401), 62, 4), (Bytes{10, 11, 0, 0}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  game_call<GameFn::free_text_table>();
  game_call<GameFn::free_fonts>();
}
