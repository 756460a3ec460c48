// The mode-0 screen kept in step with the world: the cell of the world
// position with its marks, event rolls and sound, the journey figure shown
// in the text panel, the journey's advance every 582 clock units, and the
// end of a journey.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// One step; when a journey's end closes the open view, writes -1 through
// `counter` (the per-pass handler's pass counter), so that its next pass
// counts as a 25th.
void mode0_travel_step(std::uint32_t counter);
