// The pass's pixel loops against the rules pixel by pixel, at every scale,
// for widths that the 16-pixel steps take whole and with pixels left over.
#include "runtime/host/hires_pass_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// 1 and 15 stay below one 16-pixel step, 16 and 64 are whole steps, and 37 is two steps with five
// pixels left over.
constexpr std::size_t kWidths[] = {1, 15, 16, 37, 64};

// Blocks that keep their before value, blocks with one byte changed at each
// place in turn, and blocks changed throughout.
struct BlockRow {
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> blocks;  // scale rows of width * scale
  // The expected answer for each pixel: true where at least one byte of its block differs from
  // before.
  std::vector<bool> drawn;
};

// The kinds repeat after scale * scale + 2 pixels. At scale 2, pixels 0 to 3 change one byte each,
// pixel 4 the whole block and pixel 5 nothing. The periods 6, 11 and 18 do not divide 16, so the
// kinds fall on different places within a 16-pixel step.
BlockRow make_block_row(std::size_t width, int scale) {
  const auto s = static_cast<std::size_t>(scale);
  BlockRow row{std::vector<std::uint8_t>(width), std::vector<std::uint8_t>(width * s * s),
               std::vector<bool>(width)};
  for (std::size_t x = 0; x < width; ++x) {
    row.before[x] = static_cast<std::uint8_t>(x * 37 + 5);
    for (std::size_t r = 0; r < s; ++r)
      for (std::size_t c = 0; c < s; ++c) row.blocks[r * width * s + x * s + c] = row.before[x];
    const std::size_t kind = x % (s * s + 2);
    if (kind < s * s) {  // one byte of the block, a different one each time
      // Flipping the top bit always changes the byte. At scale 3, kind 5 is row 1, column 2 of the
      // block.
      row.blocks[(kind / s) * width * s + x * s + kind % s] ^= 0x80;
      row.drawn[x] = true;
    } else if (kind == s * s) {  // the whole block
      // The values within a block all differ, so at most one can equal the before value and the
      // block still counts as changed. It also shows which byte was taken as the centre: 203 at
      // scale 2, 204 at scale 3.
      for (std::size_t r = 0; r < s; ++r)
        for (std::size_t c = 0; c < s; ++c)
          row.blocks[r * width * s + x * s + c] = static_cast<std::uint8_t>(200 + r * s + c);
      row.drawn[x] = true;
    }
  }
  return row;
}

TEST(HiresPassPixels, FoldFindsEveryChangedByteAndTakesTheBlocksCentre) {
  for (int scale = 2; scale <= 4; ++scale) {
    for (const std::size_t width : kWidths) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", width " + std::to_string(width));
      const auto s = static_cast<std::size_t>(scale);
      const BlockRow row = make_block_row(width, scale);
      std::vector<std::uint8_t> frame(width);
      // These values never equal the before values, so writing the before value to an unchanged
      // pixel would be noticed.
      for (std::size_t x = 0; x < width; ++x) frame[x] = static_cast<std::uint8_t>(x + 100);
      const std::vector<std::uint8_t> frame_before = frame;
      // 9 is neither 0 nor 1, so a flag that was not written fails the check.
      std::vector<std::uint8_t> changed(width, 9);
      std::vector<std::uint8_t> final_value(width, 9);

      fold_blocks(row.blocks.data(), width * s, scale, row.before.data(), width, frame.data(),
                  changed.data(), final_value.data());

      for (std::size_t x = 0; x < width; ++x) {
        // Rounds down to row and column 1 at scales 2 and 3, and 2 at scale 4. If the one changed
        // byte is not the centre, the pixel still counts as changed and takes the centre's value,
        // which equals the before value.
        const std::uint8_t centre = row.blocks[(s / 2) * width * s + x * s + s / 2];
        const std::uint8_t expected = row.drawn[x] ? centre : frame_before[x];
        EXPECT_EQ(changed[x], row.drawn[x] ? 1 : 0) << "pixel " << x;
        EXPECT_EQ(frame[x], expected) << "pixel " << x;
        EXPECT_EQ(final_value[x], expected) << "pixel " << x;
      }
    }
  }
}

TEST(HiresPassPixels, MaskBlocksAreSetWhereThePassChangedAndTheFrameStillHoldsItsValue) {
  for (int scale = 2; scale <= 4; ++scale) {
    for (const std::size_t width : kWidths) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", width " + std::to_string(width));
      const auto s = static_cast<std::size_t>(scale);
      std::vector<std::uint8_t> changed(width);
      std::vector<std::uint8_t> final_value(width);
      std::vector<std::uint8_t> shown(width);
      for (std::size_t x = 0; x < width; ++x) {
        // Pixel 0 fails both conditions, 3 was not changed, 5 shows another value, and 1 is set.
        // At width 1 nothing is set, so the result has to be false there.
        changed[x] = (x % 3) != 0 ? 1 : 0;
        final_value[x] = static_cast<std::uint8_t>(x * 11);
        shown[x] = (x % 5) == 0 ? 0xEE : final_value[x];
      }
      std::vector<std::uint8_t> row(width * s, 9);
      bool any_expected = false;

      const bool any = mask_blocks(changed.data(), final_value.data(), shown.data(), width, scale,
                                   row.data());

      for (std::size_t x = 0; x < width; ++x) {
        const bool set = changed[x] != 0 && shown[x] == final_value[x];
        any_expected = any_expected || set;
        for (std::size_t i = 0; i < s; ++i) EXPECT_EQ(row[x * s + i], set ? 1 : 0) << "pixel " << x;
      }
      EXPECT_EQ(any, any_expected);
    }
  }
}

TEST(HiresPassPixels, NoMaskBlockIsSetWhenTheFrameHoldsNoneOfThePasssPixels) {
  const std::vector<std::uint8_t> changed(40, 1);
  const std::vector<std::uint8_t> final_value(40, 7);
  const std::vector<std::uint8_t> shown(40, 8);
  // Large enough for scale 4, the widest case. The 40 pixels make two whole steps and eight left
  // over.
  std::vector<std::uint8_t> row(40 * 4);
  for (int scale = 2; scale <= 4; ++scale)
    EXPECT_FALSE(
        mask_blocks(changed.data(), final_value.data(), shown.data(), 40, scale, row.data()));
}

TEST(HiresPassPixels, WideningWritesEachPixelScaleTimes) {
  for (int scale = 2; scale <= 4; ++scale) {
    for (const std::size_t width : kWidths) {
      const auto s = static_cast<std::size_t>(scale);
      std::vector<std::uint8_t> pixels(width);
      for (std::size_t x = 0; x < width; ++x) pixels[x] = static_cast<std::uint8_t>(x * 13 + 1);
      std::vector<std::uint8_t> row(width * s);
      widen_pixels(pixels.data(), width, scale, row.data());
      // Byte i comes from pixel i / s, so at scale 3 bytes 3 to 5 repeat pixel 1. The assertion
      // stops at the first wrong byte.
      for (std::size_t i = 0; i < row.size(); ++i)
        ASSERT_EQ(row[i], pixels[i / s]) << "scale " << scale << ", width " << width << ", byte " << i;
    }
  }
}

}  // namespace
