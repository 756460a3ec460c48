/*
 * Prepares the frame, the guard bytes and the expected picture for the drawing tests. SetUp starts
 * the video side, replaces part of the row-start table, lays the guards and ends with reset_frame,
 * which puts one background into both the frame and expected_. A test then draws, records the
 * change it expects through expected or expect_pixels, and calls check_frame to compare.
 */
#include "tests/game/screen/drawing_test.h"

#include <gtest/gtest.h>

#include <utility>

#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kFrameGuard = 0xA5;
constexpr std::uint32_t kFrameGuardBytes = 1024;
// The rows that the row-start table's entries from the height on point at:
// guest memory that is not the frame.
constexpr std::uint32_t kStrayRows = 0x00400000;
constexpr std::uint32_t kStrayRowsBytes = (kFrameTableRows - kFrameHeight) * kFrameWidth;
// Two tables of 4-byte entries, read as one block from kDirtyLow.
constexpr std::uint32_t kDirtyRowsBytes = 2 * 4 * kFrameTableRows;

bool all_guard(std::uint32_t address, std::uint32_t count) {
  for (std::uint32_t at = address; at < address + count; ++at)
    if (rd8(at) != kFrameGuard) return false;
  return true;
}

}  // namespace

void DrawingTest::SetUp() {
  ScreenTest::SetUp();
  ASSERT_TRUE(VideoFixture::start());
  VideoFixture::poke_drawing_image();
  // This has to follow the start of the video side, which fills the row-start table and would
  // overwrite these entries.
  for (std::uint32_t y = kFrameHeight; y < kFrameTableRows; ++y)
    wr32(kRowStartTable + 4 * y, kStrayRows + (y - kFrameHeight) * kFrameWidth);
  for (std::uint32_t at = 0; at < kStrayRowsBytes; ++at) wr8(kStrayRows + at, kFrameGuard);
  for (std::uint32_t at = 0; at < kFrameGuardBytes; ++at) {
    wr8(kFrame - kFrameGuardBytes + at, kFrameGuard);
    wr8(kFrame + kFrameBytes + at, kFrameGuard);
  }
  dirty_rows_ = peek_bytes(kDirtyLow, kDirtyRowsBytes);
  reset_frame();
}

// The values stay within 0x80 to 0xBF; pixel (1, 2) is 0x80 + 13 = 0x8D.
std::uint8_t DrawingTest::background(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(0x80 + ((x * 3 + y * 5) & 0x3F));
}

std::uint32_t DrawingTest::poke_bitmap(std::uint32_t address, std::int16_t width,
                                       std::int16_t height,
                                       const std::vector<std::uint8_t>& pixels) {
  wr16(address, static_cast<std::uint16_t>(width));
  wr16(address + 2, static_cast<std::uint16_t>(height));
  poke_bytes(address + 4, pixels);
  return address;
}

std::uint8_t DrawingTest::picture_pixel(std::int32_t i, std::int32_t j, std::uint8_t first) {
  // The sum wraps at 256. With the default first value, pixel (13, 9) is 32 + 91 + 117 + 29 = 269,
  // which wraps to 0x0D and so becomes 0x0E.
  const auto pixel = static_cast<std::uint8_t>(first + 7 * i + 13 * j + ((i * j) >> 2));
  return pixel == 0x0D ? 0x0E : pixel;
}

std::uint32_t DrawingTest::poke_test_picture(std::int16_t width, std::int16_t height,
                                             std::uint8_t first) {
  std::vector<std::uint8_t> pixels;
  for (std::int32_t j = 0; j < height; ++j)
    for (std::int32_t i = 0; i < width; ++i) pixels.push_back(picture_pixel(i, j, first));
  return poke_bitmap(kPicture, width, height, pixels);
}

std::uint8_t& DrawingTest::expected(std::int32_t x, std::int32_t y) {
  // x must lie within the row: at() checks the bounds of the whole vector, so x = kWidth names the
  // first pixel of the next row.
  return expected_.at(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x));
}

void DrawingTest::expect_pixels(std::initializer_list<std::pair<std::int32_t, std::int32_t>> pixels,
                                std::uint8_t colour) {
  for (const auto& [x, y] : pixels) expected(x, y) = colour;
}

void DrawingTest::check_frame() {
  const std::vector<std::uint8_t> frame = peek_bytes(kFrame, kFrameBytes);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x)
      if (frame[static_cast<std::size_t>(y * kWidth + x)] != expected(x, y)) {
        ADD_FAILURE() << "frame pixel (" << x << ", " << y << ") is "
                      << int{frame[static_cast<std::size_t>(y * kWidth + x)]} << ", expected "
                      << int{expected(x, y)};
        // Taking the whole frame over keeps this difference from being reported again by later
        // checks. The return leaves the guards and dirty rows unchecked on this path.
        expected_ = frame;
        return;
      }
  EXPECT_TRUE(all_guard(kFrame - kFrameGuardBytes, kFrameGuardBytes))
      << "bytes before the frame written";
  EXPECT_TRUE(all_guard(kFrame + kFrameBytes, kFrameGuardBytes)) << "bytes after the frame written";
  EXPECT_TRUE(all_guard(kStrayRows, kStrayRowsBytes)) << "a row past the height written";
  EXPECT_TRUE(peek_bytes(kDirtyLow, kDirtyRowsBytes) == dirty_rows_) << "dirty rows marked";
}

void DrawingTest::reset_frame() {
  // The size comes first, since expected() throws on an empty vector.
  expected_.resize(kFrameBytes);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) expected(x, y) = background(x, y);
  poke_bytes(kFrame, expected_);
}
