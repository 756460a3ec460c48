// The value steps: each system's value moves toward its target value, one
// step per due time, by its category. Ordinary systems are supplied from the
// set's energy store and drain it while idle in the space screens; category-2
// systems are charged and discharged in fixed energy portions from a charge
// pool; categories 5 and 6 regain their value without energy. Under
// automatic control the target follows the automatic target. A system with
// an outage is left alone and its gauge shows 0 %.
#pragma once

#include <cstdint>

// Game functions: one step of `system` of `set`.

// Every category but 2, 5, 6 and 13; adds to the set's demand and load sums.
void ship_system_supply_step(std::uint32_t set, std::uint32_t system);
// Category 2.
void ship_system_charge_step(std::uint32_t set, std::uint32_t system);
// Categories 5 and 6.
void ship_system_regen_step(std::uint32_t set, std::uint32_t system);
