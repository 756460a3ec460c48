// The tables and constants of the game's data image that the 3D maths reads.
// No game function writes them; they are read at their guest addresses.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Angles are 32-bit integers in units of 1/16384 of a turn (4096 = 90
// degrees); only their low 14 bits count.
inline constexpr std::int32_t kAngleMask = 0x3FFF;
inline constexpr std::int32_t kQuarterTurn = 4096;
inline constexpr std::int32_t kHalfTurn = 8192;
inline constexpr std::int32_t kFullTurn = 16384;

inline constexpr std::int32_t masked_angle(std::int32_t angle) { return angle & kAngleMask; }

// `SineTable`: 4097 signed 32-bit entries, entry i = cos(i x 90/4096
// degrees) with 24 fraction bits, so entry 0 is 1.0 and entry 4096 is 0.
inline constexpr std::uint32_t kSineTable = 0x568AC8;
inline constexpr std::uint32_t kSineTableEntries = 4097;

// f32: table entry to float (2^-24).
inline constexpr GuestField<float> kTableEntryScale{0x501CAC};
// f32: scale of the octant arc tangent (a ratio of 1 maps to 16384).
inline constexpr GuestField<float> kOctantArcTangentScale{0x501CA8};
// f64: radians to angle units for the pitch, and the lower clamp bound (-1.0)
// before arc sine and arc cosine, of `matrix_look_along` and of
// `matrix_to_angles`.
inline constexpr GuestField<double> kLookAlongPitchScale{0x501C58};
inline constexpr GuestField<double> kLookAlongClampLow{0x501C60};
inline constexpr GuestField<double> kMatrixAnglesPitchScale{0x501C68};
inline constexpr GuestField<double> kMatrixAnglesClampLow{0x501C70};
// f64: angle units to radians (`angle_to_radians`).
inline constexpr GuestField<double> kAngleUnitsToRadians{0x501C78};
// f64: the factor of `scale_int_to_float`.
inline constexpr GuestField<double> kIntToFloatScale{0x501C80};

// The sine and cosine of an angle as table entries (24 fraction bits).
struct FixedSineCosine {
  std::int32_t sine;
  std::int32_t cosine;
};

// Two reads of the quarter-wave table, chosen by the quadrant of the masked
// angle; the sign is applied to the integer entry, so a zero is +0 when the
// entry is scaled.
FixedSineCosine table_sine_cosine(std::int32_t angle);

// The same pair scaled to floats as `sin_cos_to_float` stores them.
struct SineCosine {
  float sine;
  float cosine;
};
SineCosine float_sine_cosine(std::int32_t angle);
