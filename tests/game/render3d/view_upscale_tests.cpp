/*
 * Checks the routine that doubles a half-size 3D view in place, inside a larger window in guest
 * memory. The fixture replaces the game's half-blend table with a recognisable function, and place
 * lays out the window, the camera fields and the source pixels and takes a snapshot. upscale then
 * stores the detail level and calls the routine, and the tests compare the whole window with the
 * snapshot, overlaid with the expected image where one is due. As the expansion overwrites its
 * source, place has to come before each run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "game/render3d/view_upscale.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

using Image = std::vector<std::vector<std::uint8_t>>;

constexpr std::uint32_t kUpscaleWindow = 0x00200000;
// Fills the window around the view, so that a stray write there shows up.
constexpr std::uint8_t kOutsideView = 0xEE;

// A blend that tells its two arguments and their order apart.
std::uint8_t pair(std::uint8_t a, std::uint8_t b) {
  // The sum wraps to a byte: pair(10, 20) is 453 - 256 = 197, while pair(20, 10) is 693 - 512 =
  // 181.
  return static_cast<std::uint8_t>(a * 31 + b * 7 + 3);
}

class ViewUpscale : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    std::vector<std::uint8_t> table(kHalfBlendTableBytes);
    // The first pixel of a blend is the high byte of the table index and the second the low byte,
    // so entry 0x0A14 holds pair(10, 20).
    for (std::uint32_t i = 0; i < table.size(); ++i)
      table[i] = pair(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i));
    poke_bytes(kHalfBlendTable, table);
  }

  // A window of `pitch` x `rows` pixels outside the view, the view starting
  // at column 3 of row 2, and the half-size `source` at its top-left.
  void place(const Image& source, std::int32_t width, std::int32_t height, std::uint32_t pitch,
             std::uint32_t rows) {
    // Set first, because view_row and window work from them.
    pitch_ = pitch;
    rows_ = rows;
    kRenderWindow.first_pixel().set(kUpscaleWindow);
    kRenderWindow.pitch().set(pitch);
    // The same place as view_row(0): at a pitch of 16 the offset is 2 * 16 + 3 = 35.
    kCamera.view_offset().set(static_cast<std::int32_t>(2 * pitch + 3));
    // The size comes from the arguments and not from the source image, so a test can announce an
    // empty or negative buffer while real pixels lie in the window.
    kCamera.depth_pitch().set(width);
    kCamera.buffer_height().set(height);
    poke_bytes(kUpscaleWindow, std::vector<std::uint8_t>(pitch * rows, kOutsideView));
    for (std::uint32_t y = 0; y < source.size(); ++y) poke_bytes(view_row(y), source[y]);
    // Taken after the source is written, so an unchanged window still shows the half-size image.
    before_ = window();
  }

  std::uint32_t view_row(std::uint32_t y) const { return kUpscaleWindow + (y + 2) * pitch_ + 3; }

  std::vector<std::uint8_t> window() const { return peek_bytes(kUpscaleWindow, pitch_ * rows_); }

  // The view's `image` over the window as it was before.
  std::vector<std::uint8_t> window_with(const Image& image) const {
    // Bytes outside the image keep their earlier values, so one comparison covers both the view
    // and its surroundings.
    std::vector<std::uint8_t> expected = before_;
    for (std::uint32_t y = 0; y < image.size(); ++y)
      for (std::uint32_t x = 0; x < image[y].size(); ++x)
        expected[(y + 2) * pitch_ + 3 + x] = image[y][x];
    return expected;
  }

  Image view(std::uint32_t width, std::uint32_t height) const {
    Image image;
    for (std::uint32_t y = 0; y < height; ++y) image.push_back(peek_bytes(view_row(y), width));
    return image;
  }

  static void upscale(std::int32_t detail) {
    // The routine takes no arguments; the level and the layout reach it through guest memory.
    kDetailLevel.set(detail);
    game_call<GameFn::upscale_3d_view>();
  }

  std::uint32_t pitch_ = 0, rows_ = 0;
  std::vector<std::uint8_t> before_;
};

Image random_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Image image(height, std::vector<std::uint8_t>(width));
  for (auto& row : image)
    for (auto& pixel : row) pixel = static_cast<std::uint8_t>(random());
  // The low byte of each draw is the pixel. The generator's sequence is fixed by the C++ standard,
  // so a seed gives the same image everywhere.
  return image;
}

constexpr std::uint8_t a = 10, b = 20, c = 30, d = 40;

}  // namespace

TEST_F(ViewUpscale, ATwoByTwoImageAtLevelsTwoAndThree) {
  // clang-format off
  const Image level_2 = {
      {a,          pair(a, b),                       b,          b},
      {pair(a, c), pair(pair(a, b), pair(c, d)),     pair(b, d), pair(b, d)},
      {c,          pair(c, d),                       d,          d},
      {c,          pair(c, d),                       d,          d}};
  const Image level_3 = {
      {a, pair(a, b), b, b},
      {a, pair(a, b), b, b},
      {c, pair(c, d), d, d},
      {c, pair(c, d), d, d}};
  // clang-format on
  for (const auto& [detail, expected] : {std::pair{2, level_2}, std::pair{3, level_3}}) {
    SCOPED_TRACE(detail);
    // The four output rows and columns fit the window with a margin on each side: columns 3 to 6
    // of 16 and rows 2 to 5 of 8.
    place({{a, b}, {c, d}}, 2, 2, 16, 8);
    upscale(detail);
    EXPECT_EQ(window(), window_with(expected));
  }
}

TEST_F(ViewUpscale, ASingleColumnOrRowExpandsByTheSameRules) {
  struct Case {
    const char* name;
    Image source;
    std::int32_t detail;
    Image expected;
  };
  // clang-format off
  const Case cases[] = {
      {"one column at level 2", {{a}, {b}, {c}}, 2,
       {{a, a}, {pair(a, b), pair(a, b)}, {b, b}, {pair(b, c), pair(b, c)}, {c, c}, {c, c}}},
      {"one column at level 3", {{a}, {b}, {c}}, 3,
       {{a, a}, {a, a}, {b, b}, {b, b}, {c, c}, {c, c}}},
      {"one row at level 2", {{a, b, c}}, 2,
       {{a, pair(a, b), b, pair(b, c), c, c}, {a, pair(a, b), b, pair(b, c), c, c}}},
      {"one row at level 5", {{a, b, c}}, 5,
       {{a, pair(a, b), b, pair(b, c), c, c}, {a, pair(a, b), b, pair(b, c), c, c}}},
      {"one pixel", {{a}}, 2, {{a, a}, {a, a}}},
  };
  // clang-format on
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Width and height come from the source, so one column of three pixels is announced as 1 x 3
    // and must fill 2 x 6. Level 2 blends the rows between source rows, while levels 3 and 5
    // repeat the row above.
    place(test.source, static_cast<std::int32_t>(test.source[0].size()),
          static_cast<std::int32_t>(test.source.size()), 16, 10);
    upscale(test.detail);
    EXPECT_EQ(window(), window_with(test.expected));
  }
}

TEST_F(ViewUpscale, SourcePixelsStayAtEvenPlacesAndTheLastRowAndColumnRepeatTheirNeighbours) {
  struct Size {
    std::uint32_t width, height, pitch, rows;
  };
  // In the larger size a doubled row is 640 pixels, the whole pitch, so starting at column 3 it
  // runs on to just before the next view row. In the smaller one 14 of 20 columns are used, which
  // leaves a gap to check.
  for (const Size size : {Size{7, 5, 20, 14}, Size{320, 240, 640, 484}}) {
    for (const std::int32_t detail : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " at " << detail);
      // The seed varies with width and level, so the six runs use different images.
      const Image source = random_image(size.width, size.height, size.width + detail);
      place(source, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height),
            size.pitch, size.rows);
      upscale(detail);
      // The view is read back and overlaid on the snapshot below, so that last comparison can
      // differ only outside the view; the pixels inside are checked by the loops.
      const Image result = view(2 * size.width, 2 * size.height);
      EXPECT_EQ(result.back(), result[result.size() - 2]);
      for (std::uint32_t y = 0; y < result.size(); ++y)
        ASSERT_EQ(result[y].back(), result[y][result[y].size() - 2]) << "row " << y;
      for (std::uint32_t y = 0; y < size.height; ++y)
        for (std::uint32_t x = 0; x < size.width; ++x)
          ASSERT_EQ(result[2 * y][2 * x], source[y][x]) << x << ", " << y;
      EXPECT_EQ(window(), window_with(result));  // nothing outside the view
    }
  }
}

TEST_F(ViewUpscale, LevelsOfOneAndBelowChangeNothing) {
  for (const std::int32_t detail : {1, 0, -1, -1000}) {
    SCOPED_TRACE(detail);
    place({{a, b}, {c, d}}, 2, 2, 16, 8);
    upscale(detail);
    EXPECT_EQ(window(), before_);
  }
}

TEST_F(ViewUpscale, ABufferWithoutRowsOrColumnsWritesNothing) {
  for (const auto& [width, height] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {0, 2}, {2, 0}, {0, 0}, {-3, 2}, {2, -1}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    // The 2 x 2 source is written whatever the size given, so there are pixels in the view that a
    // wrong loop count would disturb.
    place({{a, b}, {c, d}}, width, height, 16, 8);
    upscale(2);
    EXPECT_EQ(window(), before_);
  }
}

TEST_F(ViewUpscale, TheSecondEntryDoesTheSame) {
  const Image source = random_image(9, 6, 1);
  place(source, 9, 6, 24, 16);
  upscale(2);
  const std::vector<std::uint8_t> by_the_routine = window();
  // The first run overwrote the source, so it is laid out again. place leaves the detail level
  // alone, and the one stored by upscale(2) is not set a second time.
  place(source, 9, 6, 24, 16);
  game_call<GameFn::upscale_3d_view_entry>();
  EXPECT_EQ(window(), by_the_routine);
}
