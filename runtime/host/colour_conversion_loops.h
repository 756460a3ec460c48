// The loops behind whole-frame colour conversion, once for every x86-64
// processor (SSE2) and once for processors with AVX2. Both give exactly the
// pixels of the per-pixel rules in colour_conversion.h, for any count and
// any alignment of source and target.
#pragma once

#include <cstddef>
#include <cstdint>

struct ConversionLoops {
  // `palette` holds 256 colours.
  void (*indexed)(const std::uint8_t* source, std::size_t count, const std::uint32_t* palette,
                  std::uint32_t* target);
  // `source` holds little-endian 16-bit pixels.
  using HicolourLoop = void (*)(const std::uint8_t* source, std::size_t count,
                                std::uint32_t* target);
  HicolourLoop hicolour15;
  HicolourLoop hicolour16;

  // The loop for 15-bit or 16-bit pixels.
  HicolourLoop hicolour(int bits) const { return bits == 15 ? hicolour15 : hicolour16; }
};

extern const ConversionLoops kBaselineLoops;
// Only for a processor and system that run AVX2 (`cpu_runs_avx2`).
extern const ConversionLoops kAvx2Loops;

bool cpu_runs_avx2();

// The plain loop for hi-colour pixels, which takes the pixels a vector loop
// leaves over.
void convert_hicolour_one_by_one(const std::uint8_t* source, std::size_t count, int bits,
                                 std::uint32_t* target);
