// A ship's available maximum speed: the share of its nominal maximum that
// the condition of its drive and two ratings of its system set allow.
#pragma once

#include <cstdint>

// Game function: writes the available maximum speed of `ship` (a
// ShipRecord) from its systems.
void ship_update_performance(std::uint32_t ship);
