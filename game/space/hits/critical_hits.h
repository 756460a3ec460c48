// Critical hits: after a heavy hit, six independent random events may each
// knock out a group of the ship's systems (its shields, its category-1
// systems, every system, or one of its last two) or end in the ship's
// events, with messages, camera shots and sounds; the ship reacts to the
// hit afterwards.
#pragma once

#include <cstdint>

// Game function: rolls the events for the ship of `set`. With `gated`
// non-zero a first draw, likelier to pass at low frame rates, may end the
// call before any event and without the reaction.
void ship_critical_hit(std::uint32_t set, std::int32_t gated);
