// Clicks on the gauges of a space panel: the pointer's column right of the
// gauge's x sets the gauge's second value, and the gauge is redrawn. Between
// the fixed ends the value is the distance from x over one double of the
// game's data times another, in extended precision, truncated toward zero.
// All comparisons are signed.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// 0 at or left of x, 100 from x + 113 on.
void gauge_click_set_percent(std::uint32_t gauge);
// 0 at or left of x, 1 up to x + 3; no upper end.
void gauge_click_set_min_one(std::uint32_t gauge);
// 0 at or left of x, 10 from x + 96 on.
void gauge_click_set_tenths(std::uint32_t gauge);
