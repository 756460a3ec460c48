// The movie's palette in the VGA DAC and the inverse colour map, which gives
// for every 15-bit colour word (luma, U and V fields of 5 bits, from the top)
// the index of a near palette colour, for 8-bit palettised output.
#pragma once

#include <cstdint>

// The colour word of each palette index whose colour the map knows (256
// words, only the fixed colours and the loaded ranges written).
inline constexpr std::uint32_t kColourWordTable = 0x56D054;
inline constexpr std::uint32_t kColourMapBytes = 0x8000;
// The map's segment; its last 16 bytes are not used.
inline constexpr std::uint32_t kColourMapSegmentBytes = 0x8010;

// The palette layout, kept for the whole movie.
namespace colour_layout {
inline constexpr std::uint32_t kLoadedSource = 0x56D02C;
inline constexpr std::uint32_t kQueue = 0x56D030;
inline constexpr std::uint32_t kFixedSource = 0x56D034;
inline constexpr std::uint32_t kLoadedEnd = 0x56D038;
inline constexpr std::uint32_t kWalkEnd = 0x56D03C;
inline constexpr std::uint32_t kFixedEnd = 0x56D040;
inline constexpr std::uint32_t kFixedCount = 0x56D044;
inline constexpr std::uint32_t kLoadedFirst = 0x56D048;
inline constexpr std::uint32_t kRangeSize = 0x56D04C;
inline constexpr std::uint32_t kFixedFirst = 0x56D050;
}  // namespace colour_layout

// The 15-bit word of a triple of 6-bit DAC values: green, red, blue in 5 bits
// each from the top.
constexpr std::uint16_t colour_word(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint16_t>((((green >> 1) & 31) << 10) | (((red >> 1) & 31) << 5) |
                                    ((blue >> 1) & 31));
}

void dac_upload(std::uint32_t triples, std::uint32_t first, std::uint32_t count);
void init_colour_words(std::uint32_t palette, std::uint32_t fixed_count, std::uint32_t range_size,
                       std::uint32_t first);
std::uint32_t build_inverse_colour_map(std::uint32_t triples, std::uint32_t first);
