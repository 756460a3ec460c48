// The weapon readouts of the mode-7 panel: the charge of each of the
// player's six beam mounts, a number and a gauge on view 0, and the two
// projectile launchers, a gauge and a number each on view 1.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// On view 0 redraws each beam readout whose system value or charge changed;
// on any other view refreshes all six values and texts without drawing.
void space_draw_readouts(std::int32_t view);
// The game's own end of the 3D pass, reached through the runtime's
// replacement: on view 1 redraws each launcher gauge whose watched value
// changed and both numbers; on any other view only refreshes the two
// launcher values.
void N_hr_end(std::int32_t view);
