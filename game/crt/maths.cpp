/*
 * Widening the argument selects the host library's long double overloads, so results are not
 * rounded to double first.
 */
#include "game/crt/maths.h"

#include <cmath>

X87Result crt_sin(double x) { return {std::sin(static_cast<long double>(x))}; }

X87Result crt_cos(double x) { return {std::cos(static_cast<long double>(x))}; }

X87Result crt_sqrt(double x) { return {std::sqrt(static_cast<long double>(x))}; }

X87Result crt_atan(double x) { return {std::atan(static_cast<long double>(x))}; }

// Turns -2.7 into -2 and 2.7 into 2.
void crt_float_chop_to_int() { x87_st0() = std::trunc(x87_st0()); }
