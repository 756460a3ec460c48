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
// conversion. A NaN scale needs no path of its own: an entry is no NaN, and
// the host's product, like the x87's, is the scale's NaN quietened (its
// significand cut to a float's as the x87 stores it), or, for a zero entry
// times an infinite scale, the same negative default NaN.
constexpr std::int32_t kExactInFloatUpTo = 1 << 24;
constexpr std::int32_t kExactInDoubleBelow = 1 << 29;

bool exact_in_float(std::int32_t entry) {
  return entry <= kExactInFloatUpTo && entry >= -kExactInFloatUpTo;
}

[[gnu::noinline]] float scaled_entry(std::int32_t entry, float scale) {
  if (exact_in_float(entry)) return static_cast<float>(entry) * scale;
  if (entry < kExactInDoubleBelow && entry > -kExactInDoubleBelow)
    return static_cast<float>(static_cast<double>(entry) * scale);
  return static_cast<float>(static_cast<long double>(entry) * scale);
}

std::int32_t negated_if(bool negate, std::int32_t entry) {
  return negate ? wrapping_neg(entry) : entry;
}

// Two reads of the quarter-wave table, chosen by the quadrant of the masked
// angle: the sine reads the entry a quarter turn less the angle's offset
// into its quadrant, the cosine that offset itself, and the odd quadrants
// swap the two; the sine is negative in the lower half turn, the cosine in
// the two middle quadrants. Kept apart from its exported name so that the
// per-frame float pair reads the table without a call.
inline FixedSineCosine quadrant_entries(std::int32_t angle) {
  const std::int32_t a = masked_angle(angle);
  const std::int32_t quadrant = a / kQuarterTurn;
  const std::int32_t offset = a % kQuarterTurn;
  const bool odd = (quadrant & 1) != 0;
  const std::int32_t sine = table_entry(odd ? offset : kQuarterTurn - offset);
  const std::int32_t cosine = table_entry(odd ? kQuarterTurn - offset : offset);
  return {negated_if(quadrant >= 2, sine), negated_if(quadrant == 1 || quadrant == 2, cosine)};
}

}  // namespace

FixedSineCosine table_sine_cosine(std::int32_t angle) { return quadrant_entries(angle); }

SineCosine float_sine_cosine(std::int32_t angle) {
  const FixedSineCosine fixed = quadrant_entries(angle);
  const float scale = kTableEntryScale.get();
  if (exact_in_float(fixed.sine) && exact_in_float(fixed.cosine))
    return {static_cast<float>(fixed.sine) * scale, static_cast<float>(fixed.cosine) * scale};
  return {scaled_entry(fixed.sine, scale), scaled_entry(fixed.cosine, scale)};
}
