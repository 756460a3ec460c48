// The party that a location prescribes: the two standard items are chosen,
// then the location's preset row places its walkers in the slots, lets them
// walk in through the door one after another, and chooses its items.
#pragma once

#include <cstdint>

// Game function: `option` is how much the player does (2: the preset is not
// applied). Answers 11 when the location has a preset row, 1 when it has
// none.
std::int32_t mode1_apply_preset(std::uint32_t option);
