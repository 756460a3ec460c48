/*
 * Runs the game's routines that copy unpacked pictures to the frame and rectangles of the frame
 * back to memory. Most tests poke a bitmap at kPicture, call one routine, enter the pixels it
 * should have changed through expected() and let check_frame() compare the frame. The grab tests
 * read kBuffer instead, and two of them draw the grabbed bytes again after reset_frame() to show
 * that both directions agree. The clip rectangle and the key colour are state in guest memory
 * shared by these routines, so a test that depends on particular values sets them before the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/blit_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"

namespace {

// Writes the clip fields directly, so the drawing tests do not depend on set_blit_clip, which has
// its own test. Both limits are inclusive: 100 to 110 leaves 11 columns.
void set_clip(std::int16_t x_min, std::int16_t y_min, std::int16_t x_max, std::int16_t y_max) {
  kBlitClip.x_min().set(x_min);
  kBlitClip.y_min().set(y_min);
  kBlitClip.x_max().set(x_max);
  kBlitClip.y_max().set(y_max);
}

// A frame rectangle, inclusive.
struct Rect {
  // Since right and bottom are inclusive, an empty rectangle is written {0, 0, -1, -1}. A default
  // Rect{} still holds pixel (0, 0).
  std::int32_t left, top, right, bottom;
};

class PictureBlits : public DrawingTest {
 protected:
  // Expects the test picture with its pixel (0, 0) at `origin` over
  // `visible`.
  void expect_test_picture(std::int32_t origin_x, std::int32_t origin_y, const Rect& visible) {
    for (std::int32_t y = visible.top; y <= visible.bottom; ++y)
      for (std::int32_t x = visible.left; x <= visible.right; ++x) {
        // Subtracting the origin turns a frame position into a picture position. With the origin
        // at (85, 40), frame pixel (100, 50) shows picture pixel (15, 10).
        expected(x, y) = picture_pixel(x - origin_x, y - origin_y);
      }
  }
};

TEST_F(PictureBlits, ClippedDrawCentresThePictureAndCutsItToTheClip) {
  struct Case {
    const char* what;
    Rect clip;
    std::int16_t w, h, x, y;
    std::int32_t origin_x, origin_y;  // where picture pixel (0, 0) lands
    Rect visible;
    // Needed because the cases that draw nothing leave `visible` as {}, which the inclusive loops
    // would read as one pixel.
    bool drawn;
  };
  // The origin is the given point less half the size, rounded down: 10 - 5 / 2 = 8 and 10 - 3 / 2
  // = 9. For x = -3 the columns run from -5 to -1, so the exclusive end is 0, equal to the clip's
  // minimum, and nothing shows.
  const Case cases[] = {
      {"5 x 3 at (10, 10): columns 8 to 12, rows 9 to 11", {0, 0, 639, 479}, 5, 3, 10, 10, 8, 9,
       {8, 9, 12, 11}, true},
      {"an even width puts the right middle column at x", {0, 0, 639, 479}, 4, 4, 10, 10, 8, 8,
       {8, 8, 11, 11}, true},
      {"x0 = x max: one column", {0, 0, 639, 479}, 5, 3, 641, 100, 639, 99, {639, 99, 639, 101},
       true},
      {"x end = x min: nothing", {0, 0, 639, 479}, 5, 3, -3, 100, 0, 0, {}, false},
      {"y end = y min: nothing", {0, 10, 639, 479}, 5, 4, 50, 8, 0, 0, {}, false},
      {"larger than the clip on all sides: exactly the clip", {100, 50, 110, 60}, 40, 30, 105,
       55, 85, 40, {100, 50, 110, 60}, true},
      {"clip beyond the frame: the frame's rows and columns", {-100, -100, 2000, 2000}, 20, 20,
       635, 475, 625, 465, {625, 465, 639, 479}, true},
      {"a negative width: nothing", {0, 0, 639, 479}, -5, 3, 50, 50, 0, 0, {}, false},
      {"a zero height: nothing", {0, 0, 639, 479}, 5, 0, 50, 50, 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_clip(static_cast<std::int16_t>(c.clip.left), static_cast<std::int16_t>(c.clip.top),
             static_cast<std::int16_t>(c.clip.right), static_cast<std::int16_t>(c.clip.bottom));
    poke_test_picture(c.w, c.h);
    game_call<GameFn::draw_picture_clipped>(std::int32_t{c.x}, std::int32_t{c.y}, kPicture);
    if (c.drawn) expect_test_picture(c.origin_x, c.origin_y, c.visible);
    check_frame();
    reset_frame();
  }
}

TEST_F(PictureBlits, ClippedDrawSkipsTheKeyColourAndWritesEveryOther) {
  const std::vector<std::uint8_t> pixels = {0x00, 0x0D, 0x13, 0x0D, 0x00, 0x07};
  poke_bitmap(kPicture, 3, 2, pixels);
  // The second key shows that the colour is read from the blit state: with key 0 the 0x0D pixels
  // are drawn and the 0x00 pixels are skipped.
  for (const std::uint8_t key : {std::uint8_t{13}, std::uint8_t{0}}) {
    SCOPED_TRACE(int{key});
    game_call<GameFn::set_blit_key_colour>(std::uint32_t{key});
    // The picture is centred, so (21, 31) with 3 x 2 pixels puts its corner at (20, 30).
    game_call<GameFn::draw_picture_clipped>(21, 31, kPicture);
    for (std::int32_t j = 0; j < 2; ++j)
      for (std::int32_t i = 0; i < 3; ++i)
        if (pixels[static_cast<std::size_t>(j * 3 + i)] != key)
          expected(20 + i, 30 + j) = pixels[static_cast<std::size_t>(j * 3 + i)];
    check_frame();
    reset_frame();
  }
}

// The first visible pixel's offset, cut rows x width, passes 32767 and 65535.
TEST_F(PictureBlits, ClippedDrawFindsTheFirstVisiblePixelOfALargePicture) {
  constexpr std::int16_t kSide = 300;
  poke_test_picture(kSide, kSide);
  set_clip(0, 0, 639, 479);
  // Centred on (160, 10): rows 0 to 159 cut at the top, columns 10 to 309.
  game_call<GameFn::draw_picture_clipped>(160, 10, kPicture);
  // Frame row 0 shows picture row 140, so the first visible pixel is at offset 140 * 300 = 42000,
  // more than a signed 16-bit value can hold. The last one is at 89999, beyond 16 bits altogether.
  expect_test_picture(10, -140, {10, 0, 309, 159});
  check_frame();
}

TEST_F(PictureBlits, ClipRoutineAnswersTheVisiblePartInRegistersAndTheWorkArea) {
  constexpr BlitWork work;
  set_clip(100, 50, 110, 60);
  poke_test_picture(40, 30);
  // The routine takes its input in ebx, edi and esi, so these are loaded after the poison; a
  // register that it should have set but did not then shows up.
  poison_general_registers();
  g_cpu.ebx = 105;
  g_cpu.edi = 55;
  g_cpu.esi = kPicture;
  game_call<GameFn::clip_blit_rect>();
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.ebx, 100u);
  EXPECT_EQ(g_cpu.edi, 50u);
  EXPECT_EQ(g_cpu.ecx, 11u);
  // The picture's corner is at (85, 40), so the clip starts 15 columns and 10 rows into it.
  EXPECT_EQ(work.clip_offset().get(), 15 + 10 * 40);
  EXPECT_EQ(work.clip_width().get(), 11);
  EXPECT_EQ(work.clip_rows().get(), 11);
  // The bytes from the end of one visible row to the start of the next: a width of 40 less the 11
  // visible columns.
  EXPECT_EQ(work.clip_skip().get(), 29);

  // This is -256 as a signed value. The carry flag reports that nothing is visible, and ebx and
  // ecx keep their values, ecx still holding 11 from the first call.
  g_cpu.ebx = 0xFFFFFF00;  // far left of the clip
  game_call<GameFn::clip_blit_rect>();
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(g_cpu.ebx, 0xFFFFFF00u);
  EXPECT_EQ(g_cpu.ecx, 11u);
}

TEST_F(PictureBlits, OpaqueDrawCopiesEveryByteOfTheRowsInTheFrame) {
  struct Case {
    const char* what;
    std::int16_t w, h, x, y;
    Rect visible;
  };
  // Here (x, y) is the top left corner, not the centre. At (-3, -4) a 7 x 9 picture covers columns
  // -3 to 3 and rows -4 to 4, which leaves 0 to 3 and 0 to 4.
  const Case cases[] = {
      {"inside", 7, 3, 30, 40, {30, 40, 36, 42}},
      {"partly below the frame", 7, 9, 30, 475, {30, 475, 36, 479}},
      {"partly left of and above the frame", 7, 9, -3, -4, {0, 0, 3, 4}},
      {"partly right of the frame", 9, 2, 635, 10, {635, 10, 639, 11}},
      {"wholly below the frame", 7, 9, 30, 480, {0, 0, -1, -1}},
      {"zero width", 0, 9, 30, 40, {0, 0, -1, -1}},
      {"negative height", 7, -9, 30, 40, {0, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> pixels;
    // For a zero width or a negative height no pixel is pushed, and the bitmap is just its sizes.
    for (std::int32_t j = 0; j < c.h; ++j)
      for (std::int32_t i = 0; i < c.w; ++i) pixels.push_back(picture_pixel(i, j, 0x08));
    poke_bitmap(kPicture, c.w, c.h, pixels);
    game_call<GameFn::draw_picture>(std::int32_t{c.x}, std::int32_t{c.y}, kPicture);
    // Reads the source by the distance from the corner: frame pixel (0, 0) of the picture at (-3,
    // -4) is entry 4 * 7 + 3 = 31.
    for (std::int32_t y = c.visible.top; y <= c.visible.bottom; ++y)
      for (std::int32_t x = c.visible.left; x <= c.visible.right; ++x)
        expected(x, y) = pixels[static_cast<std::size_t>((y - c.y) * c.w + (x - c.x))];
    check_frame();
    reset_frame();
  }
}

TEST_F(PictureBlits, KeyedBitmapCopyTestsFourPixelsAtATimeThenSinglePixels) {
  // w = 6: pixels 0 to 3 as a group, 4 and 5 one by one.
  const std::vector<std::uint8_t> pixels = {
      0x0D, 0x0D, 0x0D, 0x0D, 0x41, 0x0D,  // a transparent group
      0x01, 0x02, 0x03, 0x04, 0x0D, 0x06,  // an opaque group
      0x0D, 0x22, 0x0D, 0x24, 0x25, 0x26,  // a mixed group
  };
  poke_bitmap(kPicture, 6, 3, pixels);
  game_call<GameFn::draw_bitmap_keyed>(200, 300, kPicture);
  for (std::int32_t j = 0; j < 3; ++j)
    for (std::int32_t i = 0; i < 6; ++i)
      if (pixels[static_cast<std::size_t>(j * 6 + i)] != 0x0D)
        expected(200 + i, 300 + j) = pixels[static_cast<std::size_t>(j * 6 + i)];
  check_frame();

  // Neither a zero height nor a negative width draws. The frame is not reset, so it still has to
  // match the first draw.
  poke_bitmap(kPicture, 6, 0, pixels);
  game_call<GameFn::draw_bitmap_keyed>(200, 300, kPicture);
  poke_bitmap(kPicture, -6, 3, pixels);
  game_call<GameFn::draw_bitmap_keyed>(200, 300, kPicture);
  check_frame();
}

TEST_F(PictureBlits, GrabPacksTheRowsOfEitherPage) {
  constexpr std::uint32_t kPageBytes = kWidth * kHeight;
  // The second page starts right after the first. Its rows 100 to 115 get a pattern of their own,
  // so reading the wrong page shows; pixel (37, 101) is i = 677 and holds 677 * 7 modulo 256 =
  // 131.
  for (std::uint32_t i = 0; i < 16 * kWidth; ++i)
    wr8(kFrame + kPageBytes + 100 * kWidth + i, static_cast<std::uint8_t>(i * 7));
  for (const std::uint32_t page : {0u, 1u}) {
    SCOPED_TRACE(page);
    game_call<GameFn::grab_screen_rect>(37, 101, 5, 3, kBuffer, page);
    // The rows follow each other without padding, and no width or height precedes them.
    std::vector<std::uint8_t> rows;
    for (std::int32_t y = 101; y < 104; ++y)
      for (std::int32_t x = 37; x < 42; ++x)
        rows.push_back(page == 0 ? background(x, y)
                                 : static_cast<std::uint8_t>(((y - 100) * kWidth + x) * 7));
    EXPECT_EQ(peek_bytes(kBuffer, rows.size()), rows);
  }
}

TEST_F(PictureBlits, GrabLeavesTheBytesOfPixelsOutsideTheFrame) {
  std::vector<std::uint8_t> buffer(4 * 3 + 4, 0x77);  // the 4 x 3 rectangle, 4 bytes after it
  poke_bytes(kBuffer, buffer);
  game_call<GameFn::grab_screen_rect>(638, 478, 4, 3, kBuffer, 0);
  // Only two columns and two rows of the rectangle are in the frame. The rows stay 4 bytes apart
  // in the buffer, so the second one starts at index 4 and the gaps keep 0x77.
  buffer[0] = background(638, 478);
  buffer[1] = background(639, 478);
  buffer[4] = background(638, 479);
  buffer[5] = background(639, 479);
  EXPECT_EQ(peek_bytes(kBuffer, buffer.size()), buffer);
  game_call<GameFn::grab_screen_rect>(10, 10, 0, 3, kBuffer, 0);
  game_call<GameFn::grab_screen_rect>(10, 10, 3, -1, kBuffer, 0);
  EXPECT_EQ(peek_bytes(kBuffer, buffer.size()), buffer);
}

TEST_F(PictureBlits, AGrabbedRectangleDrawnBackGivesTheFrameBack) {
  poke_test_picture(9, 7);
  game_call<GameFn::draw_picture>(50, 60, kPicture);
  // The grab writes pixels only, so the sizes are put in front by hand to make a picture that
  // draw_picture accepts.
  wr16(kBuffer, 9);
  wr16(kBuffer + 2, 7);
  game_call<GameFn::grab_screen_rect>(50, 60, 9, 7, kBuffer + 4, 0);
  // Removes the first drawing, so the pixels found below can only come from the grabbed copy.
  reset_frame();
  game_call<GameFn::draw_picture>(50, 60, kBuffer);
  expect_test_picture(50, 60, {50, 60, 58, 66});
  check_frame();
}

TEST_F(PictureBlits, PlanarBlockHoldsEveryFourthColumnPlaneByPlane) {
  // w = 6: plane 0 columns 0 and 4, plane 1 columns 1 and 5, plane 2 column
  // 2, plane 3 column 3.
  game_call<GameFn::grab_planar_rect>(20, 30, 6, 2, kBuffer);
  std::vector<std::uint8_t> block;
  // Within a plane all rows come before the next plane starts, so the 12 bytes split into 4, 4, 2
  // and 2.
  for (const std::vector<std::int32_t>& plane : std::vector<std::vector<std::int32_t>>{
           {0, 4}, {1, 5}, {2}, {3}})
    for (std::int32_t row = 0; row < 2; ++row)
      for (const std::int32_t column : plane) block.push_back(background(20 + column, 30 + row));
  EXPECT_EQ(peek_bytes(kBuffer, block.size()), block);
}

TEST_F(PictureBlits, APlanarGrabDrawnBackGivesTheRectangleBack) {
  struct Case {
    const char* what;
    std::int16_t x, y, w, h;
  };
  // The widths 13 and 11 give planes of unequal length, while 4 gives one column to each. The last
  // case reaches column 643 and row 482, so only columns 633 to 639 and rows 476 to 479 can come
  // back.
  const Case cases[] = {
      {"inside", 100, 200, 13, 5},
      {"a width of four", 10, 20, 4, 3},
      {"partly outside the frame", 633, 476, 11, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_test_picture(c.w, c.h);
    game_call<GameFn::draw_picture>(std::int32_t{c.x}, std::int32_t{c.y}, kPicture);
    wr16(kBuffer, static_cast<std::uint16_t>(c.w));
    wr16(kBuffer + 2, static_cast<std::uint16_t>(c.h));
    game_call<GameFn::grab_planar_rect>(std::int32_t{c.x}, std::int32_t{c.y}, std::int32_t{c.w},
                                        std::int32_t{c.h}, kBuffer + 4);
    reset_frame();
    game_call<GameFn::draw_planar_picture>(std::int32_t{c.x}, std::int32_t{c.y}, kBuffer);
    expect_test_picture(c.x, c.y,
                        {c.x, c.y, std::min(c.x + c.w - 1, kWidth - 1),
                             std::min(c.y + c.h - 1, kHeight - 1)});
    check_frame();
    reset_frame();
  }
  // Clears the width alone; the height of 7 from the last case is still there, and a zero width
  // has to be enough to draw nothing.
  wr16(kBuffer, 0);
  game_call<GameFn::draw_planar_picture>(10, 10, kBuffer);
  check_frame();
}

TEST_F(PictureBlits, ClipAndKeyColourAreSetAndRead) {
  constexpr std::uint32_t kValues = kBuffer;
  // Two 16-bit values share a word, the first in its low half, which gives x min, y min, x max, y
  // max in memory.
  poke_words(kValues, {0x00050003, 0x001E0014});  // 3, 5, 20, 30
  game_call<GameFn::set_blit_clip>(kValues);
  EXPECT_EQ(kBlitClip.x_min().get(), 3);
  EXPECT_EQ(kBlitClip.y_min().get(), 5);
  EXPECT_EQ(kBlitClip.x_max().get(), 20);
  EXPECT_EQ(kBlitClip.y_max().get(), 30);
  // Stores the clip in the layout that set_blit_clip reads, so the two blocks must match.
  game_call<GameFn::get_blit_clip>(kValues + 8);
  EXPECT_EQ(peek_bytes(kValues + 8, 8), peek_bytes(kValues, 8));

  g_cpu.eax = 0x12345678;
  // Only the low byte of the argument is taken, here 0. It replaces the low byte of eax, and the
  // upper three bytes keep their old value.
  EXPECT_EQ(game_call<GameFn::set_blit_key_colour>(0xABCD00u), 0x12345600u);
  EXPECT_EQ(kBlitClip.key_colour().get(), 0);
}

}  // namespace
