// Game functions that place a ship: its position and its angles, kept in the
// ShipRecord and handed on to the 3D objects that draw it.
#pragma once

#include <cstdint>

// `point` holds three floats p, q, r: the ship's position becomes (p, r, q)
// and its 3D object and its picture object's 3D object move to the view-axis
// point (p, -r, q).
void ship_set_position(std::uint32_t ship, std::uint32_t point);
// Keeps the three angles unmasked in the ship; its 3D object takes them
// masked to 14 bits.
void ship_set_angles(std::uint32_t ship, std::uint32_t heading, std::uint32_t pitch,
                     std::uint32_t bank);
