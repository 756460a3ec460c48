// PNG files of 32-bit pictures, written with stored (uncompressed) deflate
// blocks: icons are small.
#pragma once

#include <cstdint>
#include <vector>

// Pixels as 0xAARRGGBB, rows top to bottom.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

std::vector<std::uint8_t> encode_png(const ArgbImage& image);
