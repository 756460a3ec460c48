// The world map's 3D scene in the small viewer: a cube of 8 x 8 x 8 cells of
// 20 units, one grid plane per axis through the middle of the selected cell,
// the outlines of the cube faces that face one way on the screen, and a
// frame with ticks around each plane.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

// Messages of the scene's two failed allocations.
inline constexpr std::uint32_t kWireScenePointsNoMemoryMessage = 0x4F61B5;
inline constexpr std::uint32_t kWireSceneScreenNoMemoryMessage = 0x4F61E7;

// Draws the scene for nx, ny, nz cells (low 16 bits, signed) with the grid
// planes through cell (lx, ly, lz); of `corner` (by value) only y and z are
// read, `step` not at all. `clip` is the address of the clip rectangle.
void map3d_draw_wire_scene(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz,
                           std::uint32_t step, GuestByValue<3> corner, std::uint32_t clip,
                           std::int32_t lx, std::int32_t ly, std::int32_t lz);

// Projects the frame's `count` `MapPoint3` into `screen`, sets the clip
// rectangle and draws the frame in the palette index: lines 0 and 8 whole,
// the seven lines between as ticks at both ends.
void map3d_draw_tick_frame(std::int32_t count, std::uint32_t points, std::uint32_t screen,
                           std::uint32_t clip, std::uint32_t colour);

// Outlines, in palette index 173 for mode 0 and 132 otherwise, the cube
// faces whose orientation flag on the screen equals the mode's low byte.
void map3d_draw_cube_faces(std::uint32_t mode);
