// The fixed points of light behind the 3D scene of the space view. They live
// in a flat space of view units that wraps at its bounds; every frame they
// slide by the camera's yaw and pitch turn since the previous frame, roll
// about the centre of the 3D window by its roll turn and are drawn as small
// pixel patterns, so that they behave like a sky at infinite distance.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// The largest kind; 0 and every kind above 6 twinkle.
inline constexpr std::uint32_t kBackdropLargestKind = 12;
inline constexpr std::uint32_t kBackdropPointCount = BackdropPoint::kTableEntries;
inline constexpr std::uint32_t kBackdropTableBytes = BackdropPoint::kBytes * kBackdropPointCount;
// The seed that gives every space screen the same points.
inline constexpr std::uint32_t kBackdropSeed = 1212;

inline constexpr BackdropPoint backdrop_point(std::uint32_t table, std::uint32_t index) {
  return BackdropPoint(table + BackdropPoint::kBytes * index);
}

// Allocates the table (the end of the game when it cannot be had), seeds the
// guest library's generator and fills the table.
void backdrop_points_create();
// Random kinds and positions for every point of the table.
void backdrop_points_fill();
void backdrop_points_free();
// The frame's step: the camera's turn, the points moved and drawn, and the
// camera copy for the next frame; nothing while the points are off or there
// is no camera.
void backdrop_points_draw();
// Moves every point of `table` and draws those whose pattern lies wholly in
// the 3D window.
void backdrop_points_move_and_draw(std::uint32_t table);
// Draws the pattern of `kind` centred at (x, y).
void backdrop_point_plot(std::int32_t x, std::int32_t y, std::uint32_t kind);
