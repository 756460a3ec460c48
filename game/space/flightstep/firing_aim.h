// Where a ship's target lies as seen from the ship's nose, whether that is
// inside the firing cone, the aim value a projectile is fired with, and the
// aim lights of the player's mode-7 panel. Angles are 14-bit units.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

struct AimAngles {
  std::int32_t yaw;
  std::int32_t pitch;
};

// The target's bearing in the ship's own frame: the yaw about the ship's
// up axis from dead ahead, and the pitch above the ship's level.
AimAngles aim_angles(const ShipRecord& ship, const ShipRecord& target);
// Within 511 units of dead ahead or dead astern, and of level.
bool in_firing_cone(const AimAngles& aim);
// The mean of the two angles, folded to the nearer side of a half turn and
// capped at 2048.
std::int32_t aim_value(const AimAngles& aim);
// The player's aim readout: the projectile spread, one of the ten aim
// lights lit, and on view 1 the lights and the readout drawn.
void show_aim(std::int32_t aim_value);
