/*
 * Builds the gauge as a picture in a guest stack frame, choosing a colour pattern for each band
 * from the top down by its percent level, then draws it and marks its area dirty.
 */
#include "game/locations/gauge_bar.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The 4-byte header and 5 x 50 = 250 pixel bytes take 254 of these.
constexpr std::uint32_t kPictureBytes = 256;
constexpr std::uint16_t kGaugeWidth = 5;
constexpr std::uint16_t kGaugeHeight = 50;
// Each band is two rows of the gauge, drawn from a 10-byte colour pattern
// of the game's data.
constexpr std::int32_t kBandRows = 2;
constexpr std::uint32_t kBandBytes = kGaugeWidth * kBandRows;
constexpr std::uint32_t kEmptyPattern = 0x55975C;
constexpr std::uint32_t kAboveMarkPattern = 0x559768;
constexpr std::uint32_t kAtMarkPattern = 0x559774;

std::uint32_t band_pattern(std::int32_t level, std::int32_t value, std::int32_t mark) {
  if (level > value) return kEmptyPattern;
  return level > mark ? kAboveMarkPattern : kAtMarkPattern;
}

}  // namespace

void draw_gauge_bar(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t mark) {
  const GuestFrame picture(kPictureBytes);
  wr16(picture.address(), kGaugeWidth);
  wr16(picture.address() + 2, kGaugeHeight);
  std::uint32_t row = picture.address() + 4;
  for (std::int32_t h = 0; h < kGaugeHeight; h += kBandRows, row += kBandBytes) {
    // Levels run from 100 down to 4 in steps of 4: with value 50 and mark 30, the bands at 100 to
    // 52 are empty, 48 to 32 take the above-mark pattern and 28 to 4 the other.
    const std::int32_t level = 100 - h * 100 / kGaugeHeight;
    game_call<GameFn::memcpy>(row, band_pattern(level, value, mark), kBandBytes);
  }
  game_call<GameFn::draw_picture>(x, y, picture.address());
  game_call<GameFn::mark_rect_dirty>(x, y, x + kGaugeWidth - 1, y + kGaugeHeight - 1);
}
