// The two cursor resources as the game's data holds them: bitmaps at fixed
// steps, each a 16-bit width and height and then its pixel bytes row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/bytes.h"

inline constexpr std::uint32_t kPointerBitmapStep = 855;
inline constexpr std::uint32_t kPointerBitmaps = 12;
inline constexpr std::uint32_t kBusyBitmapStep = 1028;
inline constexpr std::uint32_t kBusyBitmaps = 15;

struct CursorBitmap {
  std::uint16_t width = 0, height = 0;
  Bytes pixels;
};

// A bitmap whose pixels run through the colours from `first` on and hold
// colour 13, the transparent one, at every seventh pixel.
CursorBitmap patterned_bitmap(std::uint16_t width, std::uint16_t height, std::uint8_t first);

// The bitmaps laid out at `step`-byte steps.
Bytes cursor_resource(const std::vector<CursorBitmap>& bitmaps, std::uint32_t step);

// The sets of the tests: the pointer set's bitmaps of 23 by 37 pixels (as
// many as an image holds), the busy set's of 32 by 32, each with its own
// colours.
std::vector<CursorBitmap> pointer_set_bitmaps();
std::vector<CursorBitmap> busy_set_bitmaps();

// What `bitmap_to_cursor_pixels` promises: the bitmap at `bitmap` in guest
// memory converted into cursor pixels at `pixels`.
void convert_bitmap_to_cursor_pixels(std::uint32_t bitmap, std::uint32_t pixels);

// The cursor pixel a bitmap byte becomes: colour 13 transparent (0x00FF),
// every other colour v opaque (v * 256).
std::uint16_t cursor_pixel(std::uint8_t colour);
