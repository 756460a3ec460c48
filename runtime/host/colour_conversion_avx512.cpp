// The palette lookup for processors with AVX-512 VBMI: the palette split into
// four tables of 256 bytes, one for each byte of the colours, held in
// registers, and each table looked up for sixty-four pixels at once by byte
// permutes. Only the functions marked for AVX-512 use it, so nothing of it
// leaks into code that every processor runs.

#include <immintrin.h>

#include "runtime/host/colour_conversion_loops.h"

namespace {

// One byte of each of the 256 colours, in four registers of 64 entries.
struct ByteTable {
  __m512i quarters[4];
};

// Byte `byte` (0 the lowest) of every colour of `palette`.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] ByteTable byte_table(const std::uint32_t* palette,
                                                                     unsigned byte) {
  alignas(64) std::uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(palette[i] >> (8 * byte));
  ByteTable table;
  for (int quarter = 0; quarter < 4; ++quarter)
    table.quarters[quarter] = _mm512_load_si512(bytes + 64 * quarter);
  return table;
}

// The entries of `table` at 64 `indexes`: a permute across two registers
// takes the low seven bits of an index, so the lower and the upper 128
// entries are each looked up, and the top bit of the index (`upper`) picks.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] __m512i look_up_bytes(const ByteTable& table,
                                                                      __m512i indexes,
                                                                      __mmask64 upper) {
  const __m512i lower_entries =
      _mm512_permutex2var_epi8(table.quarters[0], indexes, table.quarters[1]);
  const __m512i upper_entries =
      _mm512_permutex2var_epi8(table.quarters[2], indexes, table.quarters[3]);
  return _mm512_mask_blend_epi8(upper, lower_entries, upper_entries);
}

// Sixty-four pixels a step. The bytes of the colours are interleaved into
// 32-bit pixels by unpacking, which works within each 128-bit quarter of a
// register: quarter q of the k-th store takes the pixels of 4-byte group k of
// quarter q of the indexes. So the indexes are first put in the order that
// makes the k-th store sixteen pixels in a row: their sixteen 4-byte groups
// transposed as a 4 x 4 matrix.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void convert_indexed_avx512_vbmi(
    const std::uint8_t* source, std::size_t count, const std::uint32_t* palette,
    std::uint32_t* target) {
  const ByteTable blue = byte_table(palette, 0);
  const ByteTable green = byte_table(palette, 1);
  const ByteTable red = byte_table(palette, 2);
  const ByteTable alpha = byte_table(palette, 3);
  const __m512i transposed_groups =
      _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    // One register permuted as two: GCC 12 warns falsely inside the
    // one-register permute's intrinsic.
    const __m512i loaded = _mm512_loadu_si512(source + i);
    const __m512i indexes = _mm512_permutex2var_epi32(loaded, transposed_groups, loaded);
    const __mmask64 upper = _mm512_movepi8_mask(indexes);
    const __m512i blues = look_up_bytes(blue, indexes, upper);
    const __m512i greens = look_up_bytes(green, indexes, upper);
    const __m512i reds = look_up_bytes(red, indexes, upper);
    const __m512i alphas = look_up_bytes(alpha, indexes, upper);
    const __m512i low_words_first = _mm512_unpacklo_epi8(blues, greens);
    const __m512i low_words_last = _mm512_unpackhi_epi8(blues, greens);
    const __m512i high_words_first = _mm512_unpacklo_epi8(reds, alphas);
    const __m512i high_words_last = _mm512_unpackhi_epi8(reds, alphas);
    _mm512_storeu_si512(target + i, _mm512_unpacklo_epi16(low_words_first, high_words_first));
    _mm512_storeu_si512(target + i + 16, _mm512_unpackhi_epi16(low_words_first, high_words_first));
    _mm512_storeu_si512(target + i + 32, _mm512_unpacklo_epi16(low_words_last, high_words_last));
    _mm512_storeu_si512(target + i + 48, _mm512_unpackhi_epi16(low_words_last, high_words_last));
  }
  for (; i < count; ++i) target[i] = palette[source[i]];
}

}  // namespace

const IndexedLoop kAvx512VbmiIndexedLoop = {"avx512vbmi", convert_indexed_avx512_vbmi};

bool cpu_runs_avx512_vbmi() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}
