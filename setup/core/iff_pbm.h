// IFF "PBM " pictures: chunky 8-bit pixels with a palette.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct PbmPicture {
  int width = 0;
  int height = 0;
  int row_bytes = 0;                                 // The width rounded up to even.
  std::vector<std::uint8_t> pixels;                  // row_bytes * height palette indexes.
  std::vector<std::array<std::uint8_t, 3>> palette;  // Red, green, blue.
};

// Pictures larger than this on a side are not decoded.
inline constexpr int kMaxPbmSide = 2048;

// Decodes the BMHD, CMAP and BODY chunks (BODY plain or ByteRun1-packed).
// Nothing when the data is not such a picture or lacks one of them. Chunk
// lengths are clamped to the data that is there.
std::optional<PbmPicture> decode_pbm(std::span<const std::uint8_t> data);
