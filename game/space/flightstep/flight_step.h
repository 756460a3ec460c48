// The decision step of a ship that the computer flies, once per frame: it
// keeps or changes the ship's target, fires its beams and projectiles when
// the target is in range and in the firing cone, locks the space panels
// when the ship closes in, chooses a manoeuvre every 1455 clock units and
// runs the ship's AI program at most every 18. It never moves the ship.
#pragma once

#include <cstdint>

// Ships of this kind take no step.
inline constexpr std::uint8_t kShipKindWithoutStep = 6;
// In this scene every ship only runs its AI program.
inline constexpr std::int32_t kAiOnlyScene = 67;

// Game functions (arguments and results as the guest sees them).

void ship_update_step(std::uint32_t ship);
