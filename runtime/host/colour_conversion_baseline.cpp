// The loops for every x86-64 processor: SSE2 for the arithmetic of hi-colour
// pixels, and for palette lookups (which SSE2 cannot gather) eight pixels a
// step from one 8-byte load of indexes.

#include <emmintrin.h>

#include <cstring>

#include "runtime/host/colour_conversion_loops.h"

namespace {

void convert_indexed_baseline(const std::uint8_t* source, std::size_t count,
                              const std::uint32_t* palette, std::uint32_t* target) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t indexes;
    std::memcpy(&indexes, source + i, sizeof indexes);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) target[i + k] = palette[(indexes >> (8 * k)) & 0xFF];
  }
  for (; i < count; ++i) target[i] = palette[source[i]];
}

__m128i widen5_sse2(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
__m128i widen6_sse2(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4)); }

// Eight pixels a step: the widened fields in 16-bit lanes (green << 8 | blue
// and 0xFF00 | red), interleaved into 32-bit pixels.
template <int kBits>
void convert_hicolour_sse2(const std::uint8_t* source, std::size_t count, std::uint32_t* target) {
  const __m128i five_bits = _mm_set1_epi16(0x1F);
  const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
    const __m128i blue = widen5_sse2(_mm_and_si128(pixels, five_bits));
    __m128i green;
    __m128i red;
    if constexpr (kBits == 15) {
      green = widen5_sse2(_mm_and_si128(_mm_srli_epi16(pixels, 5), five_bits));
      red = widen5_sse2(_mm_and_si128(_mm_srli_epi16(pixels, 10), five_bits));
    } else {
      green = widen6_sse2(_mm_and_si128(_mm_srli_epi16(pixels, 5), _mm_set1_epi16(0x3F)));
      red = widen5_sse2(_mm_srli_epi16(pixels, 11));
    }
    const __m128i low = _mm_or_si128(_mm_slli_epi16(green, 8), blue);
    const __m128i high = _mm_or_si128(red, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), _mm_unpackhi_epi16(low, high));
  }
  convert_hicolour_one_by_one(source + 2 * i, count - i, kBits, target + i);
}

}  // namespace

const IndexedLoop kBaselineIndexedLoop = {"baseline", convert_indexed_baseline};
const HicolourLoops kBaselineHicolourLoops = {"sse2", convert_hicolour_sse2<15>,
                                              convert_hicolour_sse2<16>};
