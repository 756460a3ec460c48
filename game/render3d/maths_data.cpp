#include "game/render3d/maths_data.h"

#include "runtime/machine/machine_arithmetic.h"

namespace {

std::int32_t table_entry(std::int32_t index) {
  return rds32(kSineTable + 4 * static_cast<std::uint32_t>(index));
}

// Every entry times the float scale fits the x87's 64 bits exactly, so the
// stored float is that exact product rounded once. Entries of at most 2^24
// in magnitude (the game's whole table) are floats themselves, and the
// host's float product is the exact one rounded once; entries below 2^29
// times the scale fit a double's 53 bits exactly, rounded once by the
// conversion. A NaN scale takes the x87's own path.
constexpr std::int32_t kExactInFloatUpTo = 1 << 24;
constexpr std::int32_t kExactInDoubleBelow = 1 << 29;

float scaled_entry(std::int32_t entry) {
  const float scale = kTableEntryScale.get();
  if (scale == scale) {
    if (entry <= kExactInFloatUpTo && entry >= -kExactInFloatUpTo)
      return static_cast<float>(entry) * scale;
    if (entry < kExactInDoubleBelow && entry > -kExactInDoubleBelow)
      return static_cast<float>(static_cast<double>(entry) * scale);
  }
  return static_cast<float>(static_cast<long double>(entry) * scale);
}

// Two reads of the quarter-wave table, chosen by the quadrant of the masked
// angle; kept apart from its exported name so that the per-frame float pair
// reads the table without a call.
inline FixedSineCosine quadrant_entries(std::int32_t angle) {
  const std::int32_t a = masked_angle(angle);
  switch (a / kQuarterTurn) {
    case 0: return {table_entry(kQuarterTurn - a), table_entry(a)};
    case 1: return {table_entry(a - kQuarterTurn), wrapping_neg(table_entry(kHalfTurn - a))};
    case 2:
      return {wrapping_neg(table_entry(3 * kQuarterTurn - a)),
              wrapping_neg(table_entry(a - kHalfTurn))};
    default: break;
  }
  return {wrapping_neg(table_entry(a - 3 * kQuarterTurn)), table_entry(kFullTurn - a)};
}

}  // namespace

FixedSineCosine table_sine_cosine(std::int32_t angle) { return quadrant_entries(angle); }

SineCosine float_sine_cosine(std::int32_t angle) {
  const FixedSineCosine fixed = quadrant_entries(angle);
  return {scaled_entry(fixed.sine), scaled_entry(fixed.cosine)};
}
