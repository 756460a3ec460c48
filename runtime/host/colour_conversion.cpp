/*
 * Turns palette indexes and hi-colour pixels into 32-bit colours. Whole frames go through a loop
 * picked once for the processor, while single colours and the pixels a vector loop leaves over
 * follow the scalar rules here, so both must give the same bits. Masked frames have a plain loop
 * of their own.
 */
#include "runtime/host/colour_conversion.h"

#include <cstring>

#include "runtime/host/colour_conversion_loops.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

// The top bits are repeated at the bottom so that full scale stays full: 63 gives 252 | 3 = 255.
// The value must be below 64, as argb does not mask and a larger one would spill into the next
// component.
constexpr std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }
constexpr std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }

constexpr std::uint32_t argb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return kOpaque | red << 16 | green << 8 | blue;
}

}  // namespace

// An AVX2 gather of eight colours costs more than eight plain loads (a
// gathering loop took twice the plain loop's time), so palette lookups take
// no AVX2 form: without AVX-512 VBMI they go through the loop every
// processor runs.
const IndexedLoop& chosen_indexed_loop() {
  // The processor is asked at the first call only; later calls return the same loop.
  static const IndexedLoop& chosen =
      cpu_runs_avx512_vbmi() ? kAvx512VbmiIndexedLoop : kBaselineIndexedLoop;
  return chosen;
}

const HicolourLoops& chosen_hicolour_loops() {
  static const HicolourLoops& chosen = cpu_runs_avx2() ? kAvx2HicolourLoops : kBaselineHicolourLoops;
  return chosen;
}

std::uint32_t dac_colour_to_argb(const DacColour& colour) {
  return argb(widen6(colour.red), widen6(colour.green), widen6(colour.blue));
}

void build_palette32(const DacPalette& dac, Palette32& palette) {
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dac_colour_to_argb(dac.entries[i]);
}

// A depth other than 15 is read as 16. The pixel 0x7C00 is pure red, 0xFFFF0000, at 15 bits, but
// 0xFF7B8200 at 16, where red is 15 and green 32.
std::uint32_t hicolour_to_argb(std::uint16_t pixel, int bits) {
  const std::uint32_t blue = widen5(pixel & 0x1Fu);
  if (bits == 15) return argb(widen5((pixel >> 10) & 0x1Fu), widen5((pixel >> 5) & 0x1Fu), blue);
  return argb(widen5(pixel >> 11), widen6((pixel >> 5) & 0x3Fu), blue);
}

void convert_hicolour_one_by_one(const std::uint8_t* source, std::size_t count, int bits,
                                 std::uint32_t* target) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t pixel;
    // Copied bytewise because the source may start at an odd address.
    std::memcpy(&pixel, source + 2 * i, sizeof pixel);  // the guest is little-endian, as we are
    target[i] = hicolour_to_argb(pixel, bits);
  }
}

void convert_indexed_pixels(const std::uint8_t* source, std::size_t count,
                            const Palette32& palette, std::uint32_t* target) {
  chosen_indexed_loop().convert(source, count, palette.data(), target);
}

void convert_hicolour_pixels(const std::uint8_t* source, std::size_t count, int bits,
                             std::uint32_t* target) {
  chosen_hicolour_loops().for_bits(bits)(source, count, target);
}

void convert_masked_pixels(const std::uint8_t* indexes, const std::uint8_t* mask,
                           std::size_t count, const Palette32& palette, std::uint32_t* target) {
  // Only the alpha byte is cleared, so a transparent pixel keeps its palette colour.
  for (std::size_t i = 0; i < count; ++i)
    target[i] = mask[i] != 0 ? palette[indexes[i]] : palette[indexes[i]] & ~kOpaque;
}
