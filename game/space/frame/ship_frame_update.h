// One frame of one ship of the space scene: its timed events, systems and
// performance, its steering or AI, its combat step, its fade, its drawing
// with the selected ship's square or direction marker, its part sprites,
// its hit effect and its beams.
#pragma once

#include <cstdint>

// Game function: nothing for a ship marked removed.
void ship_frame_update(std::uint32_t ship);
