// The party screen's step on every pass of its dialog loop: the two sliders
// of view 1 run to the destination's coordinates, paced by the game clock,
// and the marker shows at their crossing; and, when the loop asks, the door
// follows the walkers.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The root's kind-10 handler: `control` 0 (the screen's own waiting loops)
// leaves the door alone. Answers -1.
std::int32_t mode1_scene_step(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
