// The map's wire box: up to three walls of a box of cells drawn as grids of
// clipped lines through the map view, in palette index 134.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

// Messages of the two failed allocations.
inline constexpr std::uint32_t kWireBoxPointsNoMemoryMessage = 0x4F6155;
inline constexpr std::uint32_t kWireBoxScreenNoMemoryMessage = 0x4F6184;

// Wall bits of the low byte of `walls`: 1 the wall x = x0, 2 the far wall
// z = z0 + nz s, 4 the wall y = y0. nx, ny, nz are the low 16 bits of their
// arguments, signed; `corner` is (x0, y0, z0), passed by value; `clip` the
// address of the clip rectangle (four i32). Coordinates wrap at 16 bits.
void map3d_draw_wire_box(std::uint32_t walls, std::uint32_t nx, std::uint32_t ny,
                         std::uint32_t nz, std::uint32_t step, GuestByValue<3> corner,
                         std::uint32_t clip);
