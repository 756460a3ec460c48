// A frame to draw into and a record of what the test expects in it. The
// video side is started (ScreenInfo and the row-start table as video_startup
// fills them), the drawing state is the data image's, the frame holds a
// background pattern, and the guest memory that no drawing may touch holds
// guard bytes: the bytes around the frame, and the rows that the row-start
// table's entries past the height point at. The dirty rows are recorded too,
// since no drawing routine marks them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/game/screen/screen_test.h"
#include "tests/support/video_fixture.h"

class DrawingTest : public ScreenTest {
 protected:
  static constexpr std::uint32_t kFrame = VideoFixture::kFrame;
  static constexpr std::int32_t kWidth = VideoFixture::kWidth;
  static constexpr std::int32_t kHeight = VideoFixture::kHeight;
  // Where the tests keep their pictures and buffers.
  static constexpr std::uint32_t kPicture = 0x00600000;
  static constexpr std::uint32_t kBuffer = 0x00680000;

  void SetUp() override;

  // The background pixel at (x, y).
  static std::uint8_t background(std::int32_t x, std::int32_t y);

  // Writes a bitmap (header and pixels) at `address`; answers `address`.
  static std::uint32_t poke_bitmap(std::uint32_t address, std::int16_t width, std::int16_t height,
                                   const std::vector<std::uint8_t>& pixels);
  // The test picture's pixel (i, j): a mix of i, j and `first` that differs
  // between neighbouring columns and rows and between rows far apart, and is
  // never 0x0D.
  static std::uint8_t picture_pixel(std::int32_t i, std::int32_t j, std::uint8_t first = 0x20);
  // The test picture as a bitmap at kPicture; answers kPicture.
  static std::uint32_t poke_test_picture(std::int16_t width, std::int16_t height,
                                         std::uint8_t first = 0x20);

  // The expected frame pixel at (x, y), which starts as the background.
  std::uint8_t& expected(std::int32_t x, std::int32_t y);
  // Sets the expected pixels to `colour`.
  void expect_pixels(std::initializer_list<std::pair<std::int32_t, std::int32_t>> pixels,
                     std::uint8_t colour);
  // Compares the frame with the expectation, and checks the guard bytes and
  // the dirty rows; then takes the frame as it is as the new expectation.
  void check_frame();
  // Puts the frame and the expectation back to the background.
  void reset_frame();

  VideoFixture video_;

 private:
  std::vector<std::uint8_t> expected_;
  std::vector<std::uint8_t> dirty_rows_;
};
