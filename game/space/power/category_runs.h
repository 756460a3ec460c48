// Settings for a category of a set's systems. Each runs over the first run of
// systems of the category in array order: from the first system of the
// category up to the next system of another category; systems of the
// category further on are not reached.
#pragma once

#include <cstdint>

// Game functions, reached only through the game's data. `percentage` is over
// a divisor of the game's data.

// Lowers the automatic allotment request of each system of the run that has
// an outage to at most its share of the maximum outage.
void ship_cap_category_auto_allotment(std::uint32_t set, std::int32_t category,
                                      std::int32_t percentage);
// Sets the automatic target of each system of the run without outage to its
// share of the maximum value, and keeps every automatic target of the run to
// its ceiling.
void ship_set_category_auto_target(std::uint32_t set, std::int32_t category,
                                   std::int32_t percentage);
