// Timed objects: the objects on the current location's timed list act on
// their own, each time the game clock reaches their due time, and come due
// again one period later.
#pragma once

#include <cstdint>

// The kind of action a timed object performs.
inline constexpr std::uint32_t kTimedObjectActionKind = 3;
// Debug line of the game's data printed with the id of each object served.
inline constexpr std::uint32_t kTimedObjectServedLine = 0x5005CE;

// Sets the object's next due time one of its periods from now; a late
// service thus does not bring the following one forward.
void arm_object_timer(std::uint32_t object);

// Game functions (arguments and results as the guest sees them).

// Serves every object of the current location's timed list whose due time
// the clock has reached (compared signed): sets its next due time a period
// from now and performs its periodic action. The list is read afresh for
// each index, since an action may change it.
void location_run_timed_objects();
