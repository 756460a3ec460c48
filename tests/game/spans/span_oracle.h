// A plain model of the span routines to test them against: one pixel at a
// time, with the properties of the span group and the span kind looked up at
// run time, and every walk and texel address computed in closed form from
// the pixel's position in its span; a flat kind's colour goes through the
// rows in place of a texel. It works on guest memory as a routine does, with
// no poll.
#pragma once

#include <cstdint>
#include <functional>

// Draws as the routine of `kind` in `group` that the scan set-up calls would,
// a switch routine by the mode word; `edge_advance` stands for the triangle's
// edge-advance routine.
void run_span_model(unsigned group, unsigned kind,
                    const std::function<std::uint32_t()>& edge_advance);
