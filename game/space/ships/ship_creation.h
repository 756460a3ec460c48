// Making a ship of the space scene: its record, named files, models by
// distance with their texture tables, systems, picture objects, hit-effect
// sprites, weapon graphics, AI program, part pictures and sounds.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// A new `ShipRecord` of kind `kind` (0 to 10) with the creator's `flags`,
// the AI program `ai_name` (0 or an empty text: none, unless the flags ask
// for the kind's own program file) and hit-effect variant `variant`. Every
// failure ends the game. The caller enters the ship into the ship list and
// places it.
std::uint32_t ship_create(std::int32_t kind, std::uint32_t flags, std::uint32_t ai_name,
                          std::int32_t variant);
