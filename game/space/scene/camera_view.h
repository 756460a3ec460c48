// The steps that every placement of the space camera shares: turning a
// vector by a matrix of the 3D engine, moving from a ship's position by an
// offset in view axes, looking along a direction and handing the 3D camera's
// orientation back to the `SpaceCamera`.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"

// The camera of the space scene, and the subject ship of its current shot;
// 0 when there is no camera, no shot or no subject.
SpaceCamera current_space_camera();
ShipRecord current_shot_subject();

// The zoom factor times the ship's size, stored as f32.
float shot_zoom_distance(const ShipRecord& subject);

// v x the `Matrix3` at `matrix` (`transform_vector`).
Vec3fValue vector_times_matrix(const Vec3fValue& v, std::uint32_t matrix);
// `base` (world axes) moved by `offset` (view axes), each sum stored as f32.
Vec3fValue moved_by_view_offset(const Vec3fValue& base, const Vec3fValue& offset);
// The direction from `from` to `to` (world axes) in view axes, each
// component stored as f32.
Vec3fValue view_direction(const Vec3fValue& from, const Vec3fValue& to);
// Masks the ship's three angle words to 14 bits in place.
void normalise_ship_angles(const ShipRecord& ship);
// Masks the three `SpaceCamera` angles to 14 bits.
void mask_view_angles(const SpaceCamera& camera);
// The 3D camera's matrix as the `SpaceCamera` angles (masked to 14 bits) and
// as the 3D camera's stored angles.
void adopt_camera_view(const SpaceCamera& camera);
// Points the 3D camera along `direction` (view axes, not zero) without roll,
// then adopts the view.
void look_along_direction(const SpaceCamera& camera, const Vec3fValue& direction);
// `direction`, or the second view axis when it is exactly zero.
Vec3fValue usable_look_direction(const Vec3fValue& direction);
