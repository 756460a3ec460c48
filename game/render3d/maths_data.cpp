#include "game/render3d/maths_data.h"

#include "runtime/machine/machine_arithmetic.h"

namespace {

std::int32_t table_entry(std::int32_t index) {
  return rds32(kSineTable + 4 * static_cast<std::uint32_t>(index));
}

// Entries below 2^29 times the float scale fit a double's 53 bits exactly,
// as every entry times the scale fits the x87's 64; one rounding to float
// follows either way.
constexpr std::int32_t kExactInDoubleBelow = 1 << 29;

float scaled_entry(std::int32_t entry) {
  const float scale = kTableEntryScale.get();
  if (entry < kExactInDoubleBelow && entry > -kExactInDoubleBelow)
    return static_cast<float>(static_cast<double>(entry) * scale);
  return static_cast<float>(static_cast<long double>(entry) * scale);
}

}  // namespace

FixedSineCosine table_sine_cosine(std::int32_t angle) {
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

SineCosine float_sine_cosine(std::int32_t angle) {
  const FixedSineCosine fixed = table_sine_cosine(angle);
  return {scaled_entry(fixed.sine), scaled_entry(fixed.cosine)};
}
