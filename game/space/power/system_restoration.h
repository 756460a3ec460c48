// Working off a system's outage: at the rate of its allotment, which the
// player sets with the panel's sliders or automatic control sets to the
// whole outage, paid for with energy from the set's store or the generators'
// output of the frame.
#pragma once

#include <cstdint>

// Game function: keeps the allotment of `system` in range, works off outage
// when due and energy is at hand, updates the allotment gauge and adds the
// allotment to the set's demand and load sums.
void ship_system_restore_step(std::uint32_t set, std::uint32_t system);
