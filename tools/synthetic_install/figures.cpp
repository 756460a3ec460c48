/*
 * Draws the crew's portraits and the navigator pixel by pixel from simple shapes, then wraps each
 * drawing as a sprite file. The pixel functions return one palette byte per pixel, and the sprite
 * functions pass that buffer on as the only frame, so a sequence list here can name no frame but
 * 0.
 */
#include "tools/synthetic_install/figures.h"

#include <cstdlib>
#include <vector>

#include "tools/synthetic_install/pictures.h"

namespace {

constexpr std::uint8_t kTransparent = 13;
constexpr std::uint8_t kBorder = 31;
constexpr std::uint8_t kPortraitBackdrop = 12;
constexpr std::uint8_t kSkin = 126;
// The navigator's green coat.
constexpr std::uint8_t kGreenCoat = 80;

// Columns 0, 4, 8 and so on take the next palette entry: coat 58 gives 59 there and 58 between.
std::uint8_t striped(std::uint8_t coat, std::int32_t x) {
  return static_cast<std::uint8_t>(coat + (x % 4 == 0));
}

// The sequences of the portrait and the speaker: all show the one frame.
const std::vector<std::uint32_t> kPortraitSequences(3, 0);
const std::vector<std::uint32_t> kSpeakerSequences(4, 0);

}  // namespace

Bytes portrait_pixels(std::uint8_t coat) {
  constexpr std::int32_t kHeadX = 20, kHeadY = 18, kHeadRadiusX = 9, kHeadRadiusY = 11;
  constexpr std::int32_t kShouldersY = 32, kNeckHalfWidth = 6;
  Bytes pixels;
  for (std::int32_t y = 0; y < kPortraitHeight; ++y)
    for (std::int32_t x = 0; x < kPortraitWidth; ++x) {
      const std::int32_t dx = x - kHeadX, dy = y - kHeadY;
      const bool border = x == 0 || y == 0 || x + 1 == kPortraitWidth || y + 1 == kPortraitHeight;
      // The ellipse equation is multiplied through by both squared radii to stay in whole numbers:
      // at dx = 9, dy = 0 both sides are 9801, so the edge counts as head.
      const bool head =
          dx * dx * kHeadRadiusY * kHeadRadiusY + dy * dy * kHeadRadiusX * kHeadRadiusX <=
          kHeadRadiusX * kHeadRadiusX * kHeadRadiusY * kHeadRadiusY;
      // The coat widens by a column on each side per row: columns 14 to 26 at row 32, the full
      // width from row 46.
      const bool in_coat = y >= kShouldersY && std::abs(dx) <= kNeckHalfWidth + (y - kShouldersY);
      // The border is tested first because the widened coat reaches the outer columns too.
      pixels.push_back(border ? kBorder
                       : head ? kSkin
                       : in_coat ? striped(coat, x)
                              : kPortraitBackdrop);
    }
  return pixels;
}

Bytes portrait_sprite_file(std::uint8_t coat) {
  return standing_sprite_file(kPortraitWidth, kPortraitHeight, {portrait_pixels(coat)},
                              kPortraitSequences);
}

Bytes placed_portrait_sprite_file(std::uint8_t coat, std::int32_t x, std::int32_t y) {
  return placed_sprite_file(x, y, kPortraitWidth, kPortraitHeight, {portrait_pixels(coat)},
                            kPortraitSequences);
}

Bytes navigator_speaker_pixels() {
  // A head over a long coat.
  constexpr std::int32_t kHeadHeight = 24, kHeadLeft = 10, kHeadRight = 30;
  Bytes pixels;
  for (std::int32_t y = 0; y < kSpeakerHeight; ++y)
    for (std::int32_t x = 0; x < kSpeakerWidth; ++x) {
      if (y >= kHeadHeight)
        pixels.push_back(striped(kGreenCoat, x));
      else
        pixels.push_back(x >= kHeadLeft && x < kHeadRight ? kSkin : kTransparent);
    }
  return pixels;
}

Bytes navigator_speaker_sprite_file() {
  return placed_sprite_file(kSpeakerX, kSpeakerY, kSpeakerWidth, kSpeakerHeight,
                            {navigator_speaker_pixels()}, kSpeakerSequences);
}
