// The x87 operations that depend on the guest's control word or on the
// guest's memory image of the coprocessor.
#pragma once

#include <cstdint>

// FIST/FISTP: the integer that a store of `value` as a `width`-bit integer
// (16, 32 or 64) writes; the caller stores its low `width` bits. NaN, the
// infinities and values out of range give the integer indefinite.
std::int64_t rt_x87_store_integer(const long double* value, unsigned width);

// FRNDINT: `value` rounded to an integral value by the guest rounding mode.
void rt_x87_round_to_integral(long double* result, const long double* value);

// FSAVE/FNSAVE and FRSTOR with the 108-byte protected-mode image.
void rt_x87_save_state(std::uint32_t address);
void rt_x87_restore_state(std::uint32_t address);
