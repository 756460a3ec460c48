// The mathematics routines of the run-time library. Each takes its double
// argument from the guest stack as eight bytes and returns its result in
// ST(0), computed in the x87's extended precision.
#pragma once

#include "game/binding/game_function.h"

X87Result crt_sin(double x);
X87Result crt_cos(double x);
X87Result crt_sqrt(double x);
X87Result crt_atan(double x);

// Chops ST(0) to an integral value toward zero in place, whatever the
// rounding mode of the guest's control word; a following integer store of
// ST(0) then gives the truncated integer.
void crt_float_chop_to_int();
