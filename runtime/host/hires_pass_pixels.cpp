/*
 * Converts between window rows and the scaled rows of blocks, then derives an overlay mask from
 * the result. Each public function picks a template instance by scale, and any scale other than 2
 * or 3 runs as 4, so its buffers must have room for that. Each instance runs its vector loop first
 * and starts the plain loop at the count it returns, so both must give the same bytes for a pixel.
 * Nothing is kept between calls; the changed and final_value rows written by the fold are what the
 * mask loops take as input.
 */
#include "runtime/host/hires_pass_pixels.h"

#include <emmintrin.h>

// At scales 2 and 4 the loops take 16 window pixels at a time in SSE2
// registers (every x86-64 processor has them); the plain loops take the
// pixels left over and scale 3.

namespace {

constexpr std::size_t kVectorPixels = 16;

// False at scale 3, where `if constexpr` drops the vector bodies: the helpers then take no pixels,
// and no 3-vector form of widen_vector is instantiated.
template <int Scale>
constexpr bool kVectorScale = Scale == 2 || Scale == 4;

// The unaligned forms of load and store are needed because rows, and positions inside them, can
// start at any address.
__m128i load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void store(std::uint8_t* at, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

// The 16 bytes each written Scale times in a row, as Scale vectors.
template <int Scale>
void widen_vector(__m128i pixels, __m128i (&widened)[Scale]) {
  // Interleaving a register with itself doubles each byte: a b c becomes aa bb cc. `low` holds
  // pixels 0 to 7 and `high` pixels 8 to 15.
  const __m128i low = _mm_unpacklo_epi8(pixels, pixels);
  const __m128i high = _mm_unpackhi_epi8(pixels, pixels);
  if constexpr (Scale == 2) {
    widened[0] = low;
    widened[1] = high;
  } else {
    // Doubling the pairs as 16-bit units makes runs of four: aa bb becomes aaaa bbbb. Each vector
    // then holds four pixels, in order.
    widened[0] = _mm_unpacklo_epi16(low, low);
    widened[1] = _mm_unpackhi_epi16(low, low);
    widened[2] = _mm_unpacklo_epi16(high, high);
    widened[3] = _mm_unpackhi_epi16(high, high);
  }
}

// 0xFF for each of 16 pixels whose block holds its before value in every
// byte, else 0.
template <int Scale>
__m128i unchanged_blocks(const std::uint8_t* blocks, std::size_t pitch, __m128i before) {
  __m128i expected[Scale];
  widen_vector<Scale>(before, expected);
  __m128i differences[Scale];
  for (int k = 0; k < Scale; ++k) differences[k] = _mm_setzero_si128();
  // ORs the XOR of every block row into one set of vectors, so a lane of Scale bytes ends as zero
  // only if all Scale x Scale bytes of that pixel's block equal its before value.
  for (int r = 0; r < Scale; ++r)
    for (int k = 0; k < Scale; ++k)
      differences[k] = _mm_or_si128(
          differences[k], _mm_xor_si128(load(blocks + r * pitch + 16 * k), expected[k]));
  const __m128i zero = _mm_setzero_si128();
  // The lane width must equal Scale bytes, so that one comparison judges one pixel. Matching lanes
  // are -1, which signed packing keeps as -1 down to the byte 0xFF; zero stays zero, and the pixel
  // order is kept.
  if constexpr (Scale == 2) {
    return _mm_packs_epi16(_mm_cmpeq_epi16(differences[0], zero),
                           _mm_cmpeq_epi16(differences[1], zero));
  } else {
    return _mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(differences[0], zero),
                                           _mm_cmpeq_epi32(differences[1], zero)),
                           _mm_packs_epi32(_mm_cmpeq_epi32(differences[2], zero),
                                           _mm_cmpeq_epi32(differences[3], zero)));
  }
}

// Byte Scale / 2 of each of 16 blocks in `row`, the blocks' middle row.
template <int Scale>
__m128i block_centres(const std::uint8_t* row) {
  if constexpr (Scale == 2) {
    // In a little-endian 16-bit lane byte 1 is the high one, so a shift by 8 leaves just the
    // centre byte, at most 255, and the unsigned pack does not saturate.
    return _mm_packus_epi16(_mm_srli_epi16(load(row), 8), _mm_srli_epi16(load(row + 16), 8));
  } else {
    const __m128i byte = _mm_set1_epi32(0xFF);
    __m128i centres[4];
    // The shift by 16 brings byte 2 of the lane down with byte 3 above it; the mask removes byte
    // 3.
    for (int k = 0; k < 4; ++k)
      centres[k] = _mm_and_si128(_mm_srli_epi32(load(row + 16 * k), 16), byte);
    // The first packs may be signed as the values fit in 16 bits. The last must be unsigned: a
    // signed one would turn palette indexes above 127 into 127.
    return _mm_packus_epi16(_mm_packs_epi32(centres[0], centres[1]),
                            _mm_packs_epi32(centres[2], centres[3]));
  }
}

template <int Scale>
void store_widened(std::uint8_t* row, __m128i pixels) {
  __m128i widened[Scale];
  widen_vector<Scale>(pixels, widened);
  for (int k = 0; k < Scale; ++k) store(row + 16 * k, widened[k]);
}

// The loops below return how many pixels they took; the plain loops go on
// from there.

template <int Scale>
std::size_t widen_vectors(const std::uint8_t* pixels, std::size_t width, std::uint8_t* row) {
  std::size_t x = 0;
  if constexpr (kVectorScale<Scale>) {
    // Adding to x, not subtracting from width, keeps the unsigned test right for widths under 16.
    // A width of 35 gives two rounds and returns 32, leaving three pixels.
    for (; x + kVectorPixels <= width; x += kVectorPixels)
      store_widened<Scale>(row + x * Scale, load(pixels + x));
  }
  return x;
}

template <int Scale>
std::size_t fold_vectors(const std::uint8_t* blocks, std::size_t pitch, const std::uint8_t* before,
                         std::size_t width, std::uint8_t* frame, std::uint8_t* changed,
                         std::uint8_t* final_value) {
  std::size_t x = 0;
  if constexpr (kVectorScale<Scale>) {
    const __m128i one = _mm_set1_epi8(1);
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
      const std::uint8_t* at = blocks + x * Scale;
      const __m128i unchanged = unchanged_blocks<Scale>(at, pitch, load(before + x));
      const __m128i centres = block_centres<Scale>(at + (Scale / 2) * pitch);
      // Selects per byte without a branch: the frame pixel where the mask is 0xFF, the centre
      // where it is 0. The frame is read here before the store below overwrites it.
      const __m128i value = _mm_or_si128(_mm_and_si128(unchanged, load(frame + x)),
                                         _mm_andnot_si128(unchanged, centres));
      store(changed + x, _mm_andnot_si128(unchanged, one));
      store(final_value + x, value);
      store(frame + x, value);
    }
  }
  return x;
}

template <int Scale>
std::size_t mask_vectors(const std::uint8_t* changed, const std::uint8_t* final_value,
                         const std::uint8_t* shown, std::size_t width, std::uint8_t* row,
                         bool& any) {
  std::size_t x = 0;
  if constexpr (kVectorScale<Scale>) {
    __m128i sets = _mm_setzero_si128();
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
      // `changed` holds 0 or 1, so the AND with a comparison result of 0xFF or 0 gives exactly the
      // 0 or 1 that the mask stores.
      const __m128i set =
          _mm_and_si128(load(changed + x), _mm_cmpeq_epi8(load(final_value + x), load(shown + x)));
      sets = _mm_or_si128(sets, set);
      store_widened<Scale>(row + x * Scale, set);
    }
    // The movemask is 0xFFFF when all 16 gathered bytes are zero, so any other value means that
    // some pixel was set. With no full vector the result is false.
    any = _mm_movemask_epi8(_mm_cmpeq_epi8(sets, _mm_setzero_si128())) != 0xFFFF;
  }
  return x;
}

template <int Scale>
void widen(const std::uint8_t* pixels, std::size_t width, std::uint8_t* row) {
  for (std::size_t x = widen_vectors<Scale>(pixels, width, row); x < width; ++x)
    for (int i = 0; i < Scale; ++i) row[x * Scale + i] = pixels[x];
}

template <int Scale>
void fold(const std::uint8_t* blocks, std::size_t pitch, const std::uint8_t* before,
          std::size_t width, std::uint8_t* frame, std::uint8_t* changed,
          std::uint8_t* final_value) {
  // Points at the centre of the first block, so stepping by Scale reaches the centre of each later
  // one. At scale 3 that is row 1, column 1.
  const std::uint8_t* centres = blocks + (Scale / 2) * pitch + Scale / 2;
  for (std::size_t x = fold_vectors<Scale>(blocks, pitch, before, width, frame, changed, final_value);
       x < width; ++x) {
    std::uint8_t difference = 0;
    for (int r = 0; r < Scale; ++r)
      for (int i = 0; i < Scale; ++i) difference |= blocks[r * pitch + x * Scale + i] ^ before[x];
    const bool drawn = difference != 0;
    const std::uint8_t value = drawn ? centres[x * Scale] : frame[x];
    changed[x] = drawn ? 1 : 0;
    final_value[x] = value;
    frame[x] = value;
  }
}

template <int Scale>
bool mask(const std::uint8_t* changed, const std::uint8_t* final_value, const std::uint8_t* shown,
          std::size_t width, std::uint8_t* row) {
  bool any = false;
  // `any` arrives holding the vector loop's answer, and the plain loop can only turn it from false
  // to true.
  for (std::size_t x = mask_vectors<Scale>(changed, final_value, shown, width, row, any);
       x < width; ++x) {
    const std::uint8_t set = changed[x] & (final_value[x] == shown[x] ? 1 : 0);
    any = any || set != 0;
    for (int i = 0; i < Scale; ++i) row[x * Scale + i] = set;
  }
  return any;
}

}  // namespace

void widen_pixels(const std::uint8_t* pixels, std::size_t width, int scale, std::uint8_t* row) {
  switch (scale) {
    case 2: return widen<2>(pixels, width, row);
    case 3: return widen<3>(pixels, width, row);
    default: return widen<4>(pixels, width, row);
  }
}

void fold_blocks(const std::uint8_t* blocks, std::size_t pitch, int scale,
                 const std::uint8_t* before, std::size_t width, std::uint8_t* frame,
                 std::uint8_t* changed, std::uint8_t* final_value) {
  switch (scale) {
    case 2: return fold<2>(blocks, pitch, before, width, frame, changed, final_value);
    case 3: return fold<3>(blocks, pitch, before, width, frame, changed, final_value);
    default: return fold<4>(blocks, pitch, before, width, frame, changed, final_value);
  }
}

bool mask_blocks(const std::uint8_t* changed, const std::uint8_t* final_value,
                 const std::uint8_t* shown, std::size_t width, int scale, std::uint8_t* row) {
  switch (scale) {
    case 2: return mask<2>(changed, final_value, shown, width, row);
    case 3: return mask<3>(changed, final_value, shown, width, row);
    default: return mask<4>(changed, final_value, shown, width, row);
  }
}
