// The warnings of a power generator of the player's ship that lost a level:
// an alarm followed by spoken messages, chosen by the generator's new level
// and by a warning measure of its condition. At level 1 the space screens
// end.
#pragma once

#include <cstdint>

// Game function. `generator` 0 is generator A, 1 generator B; the level is
// compared unsigned, the measure signed.
void power_warning_sounds(std::uint32_t generator, std::int32_t measure, std::uint32_t level);
