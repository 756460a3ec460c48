// A system's value gauge kept in step with its value and its target value:
// a percentage of the maximum that shows the same as the gauge's other
// percentage when they differ by less than one unit of the system.
#pragma once

#include <cstdint>

// Game functions: `gauge` is a GaugeItem of `system`.

// The current percentage from the value.
void gauge_set_current_pct(std::uint32_t system, std::uint32_t gauge);
// The target percentage from the target value.
void gauge_set_target_pct(std::uint32_t system, std::uint32_t gauge);
