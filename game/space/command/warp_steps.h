// Steps that both warps of a ship take.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"
#include "game/space/scene/space_scene_records.h"

// The two systems of the warp coils: both warps need their values.
inline constexpr std::uint32_t kWarpCoilA = 27;
inline constexpr std::uint32_t kWarpCoilB = 28;

// The value of system `id` of a set.
inline std::int32_t system_value(const ShipSystemSet &systems, std::uint32_t id) {
  return systems.system(id).value().get();
}

// The two sounds that tell the player a warp cannot be made.
void schedule_warp_refused_sounds();

// Puts the palette half of resource `name`, which the warp cannot do without
// (`caller` names the warp when it is missing), into the upper half of the
// game palette and applies the palette.
void apply_warp_palette_half(GameFn caller, std::uint32_t name);

// Hands the scene's warp object, when it has one, to the current location.
void hand_warp_object_to_location();
