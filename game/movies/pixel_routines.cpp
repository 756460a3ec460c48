/*
 * Draws one movie block at a time to the screen in the output's pixel format. The routines take
 * their addresses from guest registers, which they only read: luma at esi, chroma at ebp for the
 * colour formats and the destination at edi, with the row pitch coming from output_geometry. The
 * format types turn luma and chroma into a pixel value, and four templates walk the block: full
 * size writes 4 x 4 pixels, half size 2 x 2. 8-bit grey at full size has a loop of its own.
 */
#include "game/movies/pixel_routines.h"

#include "game/movies/movie_output.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLumaRowBytes = movie_picture::kPitch;
// The V bytes follow the U bytes of a chroma row; block rows 2 and 3 take
// the chroma row after that.
constexpr std::uint32_t kChromaVOffset = 160;
constexpr std::uint32_t kLowerChroma = 320;
// 1 + 32 + 1024: multiplying a 5-bit grey by it puts the same value into all three fields, so 31
// gives 32767.
constexpr std::uint32_t kGrey15 = 1057;

constexpr std::uint32_t top5(std::uint32_t x) { return x >> 3; }
constexpr std::uint32_t top6(std::uint32_t x) { return x >> 2; }

struct Chroma {
  std::uint32_t u, v;
};

// The left and right chroma pairs at `at`.
struct ChromaPairs {
  Chroma left, right;
};

// One U and one V byte serve two pixel columns, so two neighbouring pairs cover the block's four
// columns.
ChromaPairs chroma_pairs(std::uint32_t at) {
  return {{rd8(at), rd8(at + kChromaVOffset)}, {rd8(at + 1), rd8(at + kChromaVOffset + 1)}};
}

// k = 0 is the low byte, which a little-endian read takes from the leftmost pixel.
constexpr std::uint32_t byte_of(std::uint32_t word, std::uint32_t k) {
  return (word >> (8 * k)) & 0xFF;
}

template <std::uint32_t Bytes>
void store_pixel(std::uint32_t at, std::uint32_t pixel) {
  if constexpr (Bytes == 1) {
    wr8(at, static_cast<std::uint8_t>(pixel));
  } else if constexpr (Bytes == 2) {
    wr16(at, static_cast<std::uint16_t>(pixel));
  } else {
    // Split into a word and a byte because a 32-bit store would reach into the next pixel, or past
    // the end of the row.
    wr16(at, static_cast<std::uint16_t>(pixel));
    wr8(at + 2, static_cast<std::uint8_t>(pixel >> 16));
  }
}

// The colour formats: a pixel of the luma field and the chroma pair; the
// field of one luma byte (full size) or of a pair (half size).
struct Map8 {
  static constexpr std::uint32_t kBytes = 1;
  std::uint32_t map;
  static std::uint32_t field(std::uint32_t y) { return top5(y); }
  static std::uint32_t pair_field(std::uint32_t a, std::uint32_t b) {
    return (top5(a) + top5(b)) >> 1;
  }
  std::uint32_t pixel(std::uint32_t luma, Chroma c) const {
    // A 15-bit index, so the map covers 32768 bytes. luma must already be a 5-bit field: luma 16
    // with U and V both 128 gives 16384 + 512 + 16 = 16912.
    return rd8(map + (luma << 10 | top5(c.u) << 5 | top5(c.v)));
  }
};

// A 15-bit (5 luma bits) or 16-bit (6 luma bits) word: U (V for BGR) in
// the top 5 bits, then the luma field, then V (U) in the low 5 bits.
template <bool Bgr, std::uint32_t LumaBits>
struct ColourWord {
  static constexpr std::uint32_t kBytes = 2;
  static constexpr std::uint32_t kLumaShift = 8 - LumaBits;
  static std::uint32_t field(std::uint32_t y) { return y >> kLumaShift; }
  static std::uint32_t pair_field(std::uint32_t a, std::uint32_t b) {
    // Each byte is halved before the sum, which drops the odd bits: 9 and 7 give 4 + 3 = 7, a
    // 5-bit field of 0, while their average of 8 would give 1.
    return ((a >> 1) + (b >> 1)) >> kLumaShift;
  }
  static std::uint32_t pixel(std::uint32_t luma, Chroma c) {
    const std::uint32_t high = Bgr ? c.v : c.u;
    const std::uint32_t low = Bgr ? c.u : c.v;
    // luma has to come from field or pair_field, since a larger value would spill into the high
    // colour. The high shift is 10 or 11; a 6-bit luma of 63 fills bits 5 to 10.
    return top5(high) << (5 + LumaBits) | luma << 5 | top5(low);
  }
};

template <bool Bgr>
using Colour15 = ColourWord<Bgr, 5>;
template <bool Bgr>
using Colour16 = ColourWord<Bgr, 6>;

// The first byte in memory is V (RGB) or U (BGR).
template <bool Bgr>
struct Colour24 {
  static constexpr std::uint32_t kBytes = 3;
  static std::uint32_t field(std::uint32_t y) { return y; }
  static std::uint32_t pair_field(std::uint32_t a, std::uint32_t b) { return (a + b) >> 1; }
  static std::uint32_t pixel(std::uint32_t luma, Chroma c) {
    const std::uint32_t first = Bgr ? c.u : c.v;
    const std::uint32_t last = Bgr ? c.v : c.u;
    return first | luma << 8 | last << 16;
  }
};

// The grey formats: a pixel of one luma byte or of a pair (8-bit grey at
// full size is put_block_grey8's own).
struct Grey8 {
  static constexpr std::uint32_t kBytes = 1;
  std::uint32_t first;
  // The averaged top six bits add 0 to 63 to the first index. The byte store keeps the low eight
  // bits, so an overflow stays within its own pixel, unlike in put_block_grey8.
  std::uint32_t pair(std::uint32_t a, std::uint32_t b) const {
    return first + ((top6(a) + top6(b)) >> 1);
  }
};

struct Grey15 {
  static constexpr std::uint32_t kBytes = 2;
  static std::uint32_t pixel(std::uint32_t y) { return top5(y) * kGrey15; }
  static std::uint32_t pair(std::uint32_t a, std::uint32_t b) {
    return ((top5(a) + top5(b)) >> 1) * kGrey15;
  }
};

struct Grey16 {
  static constexpr std::uint32_t kBytes = 2;
  // The middle field is six bits wide and the others five: y = 128 gives 16 << 11 | 32 << 5 | 16 =
  // 33808.
  static std::uint32_t pixel(std::uint32_t y) { return top5(y) << 11 | top6(y) << 5 | top5(y); }
  static std::uint32_t pair(std::uint32_t a, std::uint32_t b) { return pixel((a + b) >> 1); }
};

struct Grey24 {
  static constexpr std::uint32_t kBytes = 3;
  static std::uint32_t pixel(std::uint32_t y) { return y * 0x010101u; }
  static std::uint32_t pair(std::uint32_t a, std::uint32_t b) { return pixel((a + b) >> 1); }
};

std::uint32_t output_pitch() { return rd32(output_geometry::kPitch); }

// Pixel rows 0 and 1 share one chroma row, and rows 2 and 3 the next. Format::field first cuts the
// luma byte to the width that pixel expects.
template <typename Format>
void put_colour(const GuestCpuState& cpu, const Format& format) {
  constexpr std::uint32_t bytes = Format::kBytes;
  const std::uint32_t pitch = output_pitch();
  for (std::uint32_t row = 0; row < 4; ++row) {
    const ChromaPairs chroma = chroma_pairs(cpu.ebp + (row < 2 ? 0 : kLowerChroma));
    const std::uint32_t luma = rd32(cpu.esi + row * kLumaRowBytes);
    const std::uint32_t out = cpu.edi + row * pitch;
    for (std::uint32_t k = 0; k < 4; ++k)
      store_pixel<bytes>(out + k * bytes,
                   format.pixel(Format::field(byte_of(luma, k)), k < 2 ? chroma.left : chroma.right));
  }
}

// Output row 1 reads luma row 2, so luma rows 1 and 3 are skipped; neighbouring pixels across are
// averaged. A chroma pair covers 2 x 2 source pixels and so colours exactly one output pixel.
template <typename Format>
void put_colour_half(const GuestCpuState& cpu, const Format& format) {
  constexpr std::uint32_t bytes = Format::kBytes;
  const std::uint32_t pitch = output_pitch();
  for (std::uint32_t row = 0; row < 2; ++row) {
    const ChromaPairs chroma = chroma_pairs(cpu.ebp + row * kLowerChroma);
    const std::uint32_t luma = rd32(cpu.esi + 2 * row * kLumaRowBytes);
    const std::uint32_t out = cpu.edi + row * pitch;
    store_pixel<bytes>(out, format.pixel(Format::pair_field(byte_of(luma, 0), byte_of(luma, 1)),
                                   chroma.left));
    store_pixel<bytes>(out + bytes, format.pixel(Format::pair_field(byte_of(luma, 2), byte_of(luma, 3)),
                                           chroma.right));
  }
}

template <typename Format>
void put_grey(const GuestCpuState& cpu, const Format& format) {
  constexpr std::uint32_t bytes = Format::kBytes;
  const std::uint32_t pitch = output_pitch();
  for (std::uint32_t row = 0; row < 4; ++row) {
    const std::uint32_t luma = rd32(cpu.esi + row * kLumaRowBytes);
    const std::uint32_t out = cpu.edi + row * pitch;
    for (std::uint32_t k = 0; k < 4; ++k) store_pixel<bytes>(out + k * bytes, format.pixel(byte_of(luma, k)));
  }
}

// second_luma_row is the luma row behind output row 1: 2 reads 640 bytes after esi, 1 reads 320.
// Output row 0 takes luma row 0 either way.
template <typename Format>
void put_grey_half(const GuestCpuState& cpu, const Format& format, std::uint32_t second_luma_row) {
  constexpr std::uint32_t bytes = Format::kBytes;
  const std::uint32_t pitch = output_pitch();
  for (std::uint32_t row = 0; row < 2; ++row) {
    const std::uint32_t luma = rd32(cpu.esi + row * second_luma_row * kLumaRowBytes);
    const std::uint32_t out = cpu.edi + row * pitch;
    store_pixel<bytes>(out, format.pair(byte_of(luma, 0), byte_of(luma, 1)));
    store_pixel<bytes>(out + bytes, format.pair(byte_of(luma, 2), byte_of(luma, 3)));
  }
}

// The caller must have fs based at the colour map; no other format here uses fs.
Map8 map8(const GuestCpuState& cpu) { return Map8{cpu.fs_base}; }
Grey8 grey8() { return Grey8{rd8(output_geometry::kFirstColourBytes)}; }

}  // namespace

void put_block_map8(GuestCpuState& cpu) { put_colour(cpu, map8(cpu)); }
void put_block_rgb15(GuestCpuState& cpu) { put_colour(cpu, Colour15<false>{}); }
void put_block_bgr15(GuestCpuState& cpu) { put_colour(cpu, Colour15<true>{}); }
void put_block_rgb16(GuestCpuState& cpu) { put_colour(cpu, Colour16<false>{}); }
void put_block_bgr16(GuestCpuState& cpu) { put_colour(cpu, Colour16<true>{}); }
void put_block_rgb24(GuestCpuState& cpu) { put_colour(cpu, Colour24<false>{}); }
void put_block_bgr24(GuestCpuState& cpu) { put_colour(cpu, Colour24<true>{}); }

void put_block_map8_half(GuestCpuState& cpu) { put_colour_half(cpu, map8(cpu)); }
void put_block_rgb15_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour15<false>{}); }
void put_block_bgr15_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour15<true>{}); }
void put_block_rgb16_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour16<false>{}); }
void put_block_bgr16_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour16<true>{}); }
void put_block_rgb24_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour24<false>{}); }
void put_block_bgr24_half(GuestCpuState& cpu) { put_colour_half(cpu, Colour24<true>{}); }

// Four pixels a row in one 32-bit addition: a first index above 192 carries
// into the next pixel, as the routine always did.
void put_block_grey8(GuestCpuState& cpu) {
  // All four bytes are loaded, one addend for each pixel of a row; grey8() takes just the first.
  const std::uint32_t first = rd32(output_geometry::kFirstColourBytes);
  const std::uint32_t pitch = output_pitch();
  // The word shift moves the low two bits of a byte into the top of the byte below, and the mask
  // clears them: luma 128 becomes 32, and a first index of 16 makes it 48.
  for (std::uint32_t row = 0; row < 4; ++row)
    wr32(cpu.edi + row * pitch, first + ((rd32(cpu.esi + row * kLumaRowBytes) >> 2) & 0x3F3F3F3Fu));
}
void put_block_grey15(GuestCpuState& cpu) { put_grey(cpu, Grey15{}); }
void put_block_grey16(GuestCpuState& cpu) { put_grey(cpu, Grey16{}); }
void put_block_grey24(GuestCpuState& cpu) { put_grey(cpu, Grey24{}); }

void put_block_grey8_half(GuestCpuState& cpu) { put_grey_half(cpu, grey8(), 2); }
void put_block_grey15_half(GuestCpuState& cpu) { put_grey_half(cpu, Grey15{}, 1); }
void put_block_grey16_half(GuestCpuState& cpu) { put_grey_half(cpu, Grey16{}, 1); }
void put_block_grey24_half(GuestCpuState& cpu) { put_grey_half(cpu, Grey24{}, 2); }
