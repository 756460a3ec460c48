// The camera moves that the player asks for: the tour that forces a shot of
// each ship in turn, and the angle of the orbit shot that the player steers.
// Their times are clock values that set themselves right when the clock has
// jumped back by more than 15 seconds.
#pragma once

#include <cstdint>

// One step of the tour, at most every quarter of a second: forces a shot of
// the next ship of the list that is not removed, with the shot kind of the
// running pass; the kind goes up by one (0 to 19) each time the tour comes
// round to the first slot, and in the pass with kind 19 no shot is forced.
void camera_cycle_subject();
// Turns the orbit by `step`: a step that repeats the last one at most every
// 18 clock units, a changed step at once.
void camera_advance_orbit_angle(std::int32_t step);
void camera_set_orbit_angle(std::uint32_t angle);
