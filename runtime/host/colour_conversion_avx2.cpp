// The hi-colour loops for processors with AVX2, sixteen pixels a step. Only
// the functions marked for AVX2 use it, so nothing of it leaks into code that
// every processor runs.

#include <immintrin.h>

#include "runtime/host/colour_conversion_loops.h"

namespace {

[[gnu::target("avx2")]] __m256i widen5_avx2(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi16(v, 3), _mm256_srli_epi16(v, 2));
}
[[gnu::target("avx2")]] __m256i widen6_avx2(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi16(v, 2), _mm256_srli_epi16(v, 4));
}

// Sixteen pixels a step: the widened fields in 16-bit lanes (green << 8 |
// blue and 0xFF00 | red), interleaved into 32-bit pixels. Interleaving works
// within each 128-bit half, so the halves are put back in order before the
// stores.
template <int kBits>
[[gnu::target("avx2")]] void convert_hicolour_avx2(const std::uint8_t* source, std::size_t count,
                                                   std::uint32_t* target) {
  const __m256i five_bits = _mm256_set1_epi16(0x1F);
  const __m256i opaque = _mm256_set1_epi16(static_cast<short>(0xFF00));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * i));
    const __m256i blue = widen5_avx2(_mm256_and_si256(pixels, five_bits));
    __m256i green;
    __m256i red;
    if constexpr (kBits == 15) {
      green = widen5_avx2(_mm256_and_si256(_mm256_srli_epi16(pixels, 5), five_bits));
      red = widen5_avx2(_mm256_and_si256(_mm256_srli_epi16(pixels, 10), five_bits));
    } else {
      green = widen6_avx2(_mm256_and_si256(_mm256_srli_epi16(pixels, 5), _mm256_set1_epi16(0x3F)));
      red = widen5_avx2(_mm256_srli_epi16(pixels, 11));
    }
    const __m256i low = _mm256_or_si256(_mm256_slli_epi16(green, 8), blue);
    const __m256i high = _mm256_or_si256(red, opaque);
    const __m256i first = _mm256_unpacklo_epi16(low, high);   // pixels 0-3 and 8-11
    const __m256i second = _mm256_unpackhi_epi16(low, high);  // pixels 4-7 and 12-15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i + 8),
                        _mm256_permute2x128_si256(first, second, 0x31));
  }
  convert_hicolour_one_by_one(source + 2 * i, count - i, kBits, target + i);
}

}  // namespace

const HicolourLoops kAvx2HicolourLoops = {"avx2", convert_hicolour_avx2<15>,
                                          convert_hicolour_avx2<16>};

bool cpu_runs_avx2() { return __builtin_cpu_supports("avx2"); }
