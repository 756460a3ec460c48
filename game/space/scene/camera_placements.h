// Placements of the space camera that the shot routines share. Each sets the
// `SpaceCamera` position and, except the one above the ships, the 3D camera's
// position and orientation, which the `SpaceCamera` angles then follow.
#pragma once

#include <cstdint>

// The tilt of the camera above a ship's forward axis, in angle units.
inline constexpr std::int32_t kCameraTilt = 368;

// At `distance` from the ship along its own forward axis turned by `angle`
// about it (a roll), looking at the ship; `flip` non-zero turns the up vector
// round. The distance comes as an f32 and the flag as a byte.
void camera_place_relative(std::uint32_t ship, std::int32_t angle, float distance,
                           std::uint8_t flip);
// At `distance` behind the ship, turned by `angle` about its vertical axis
// and tilted above it, looking along the ship's tilted forward axis; a
// negative distance stands ahead of it.
void camera_place_relative_tilted(std::uint32_t ship, std::int32_t angle, float distance);
// As `camera_place_relative_tilted` with angle 0 from where and how the
// current shot's subject lay at the oldest entry of its motion trail.
void camera_place_behind_trail();
// Only the `SpaceCamera` position: above the player's ship when the scene
// holds one ship or none, else over the middle of the ships' bounding box and
// above the highest of them.
void camera_place_above_ships();
