// Two questions the whole space code asks of a ship: on which side of it a
// point lies, and whether it has faded out of sight.
#pragma once

#include <cstdint>

// A mask 0 to 7 of the sector around the ship, fixed to its orientation, in
// which `point` (three floats, world axes) lies. Bits 4, 2 and 1 are set when
// the vector from the point to the ship has a positive component along the
// turned directions (-s, 0, s), (0.5, -s, 0.5) and (-0.5, -s, -0.5), s the
// square root of 1/2; a zero component leaves its bit clear.
std::int32_t ship_reference_points(std::uint32_t ship, std::uint32_t point);
// 1 for a ship other than the player's that can fade and is fully faded.
std::uint8_t ship_is_faded_out(std::uint32_t ship);
