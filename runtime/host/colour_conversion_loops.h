// The loops behind whole-frame colour conversion: once for every x86-64
// processor (SSE2), and once more for the processors that run a faster form
// (AVX-512 VBMI for palette lookups, AVX2 for hi-colour arithmetic), chosen
// when the program runs. Every loop gives exactly the pixels of the
// per-pixel rules in colour_conversion.h, for any count and any alignment of
// source and target.
#pragma once

#include <cstddef>
#include <cstdint>

// Palette lookups of 8-bit pixels.
struct IndexedLoop {
  const char* name;
  // `palette` holds 256 colours.
  void (*convert)(const std::uint8_t* source, std::size_t count, const std::uint32_t* palette,
                  std::uint32_t* target);
};

// Widening of 16-bit pixels, one loop for each depth.
struct HicolourLoops {
  // `source` holds little-endian 16-bit pixels.
  using Loop = void (*)(const std::uint8_t* source, std::size_t count, std::uint32_t* target);

  const char* name;
  Loop bits15;
  Loop bits16;

  // The loop for 15-bit or 16-bit pixels.
  Loop for_bits(int bits) const { return bits == 15 ? bits15 : bits16; }
};

extern const IndexedLoop kBaselineIndexedLoop;
extern const HicolourLoops kBaselineHicolourLoops;
// Only for a processor and system that run AVX-512 VBMI (`cpu_runs_avx512_vbmi`).
extern const IndexedLoop kAvx512VbmiIndexedLoop;
// Only for a processor and system that run AVX2 (`cpu_runs_avx2`).
extern const HicolourLoops kAvx2HicolourLoops;

bool cpu_runs_avx512_vbmi();
bool cpu_runs_avx2();

// The loops whole frames go through on this processor.
const IndexedLoop& chosen_indexed_loop();
const HicolourLoops& chosen_hicolour_loops();

// The plain loop for hi-colour pixels, which takes the pixels a vector loop
// leaves over.
void convert_hicolour_one_by_one(const std::uint8_t* source, std::size_t count, int bits,
                                 std::uint32_t* target);
