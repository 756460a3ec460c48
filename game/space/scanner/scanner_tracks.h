// What the scanner shows beside the ship marks: each ship's track of up to
// five earlier positions, its heading line, and a dot for every projectile
// in flight inside the cube. Each is erased in the panel colour from the
// coordinates it was drawn at before it is drawn again, through the clipped
// pixel and line routines, so an erase removes exactly what was drawn.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// Erases the ship's last heading line, when it has one; the line stays
// stored.
void scanner_erase_heading_line(const ShipRecord& ship);
// Empties the ship's track history and its drawn track pixels and line.
void scanner_clear_track(const ShipRecord& ship);

// Game functions (arguments and results as the guest sees them).

// The ship's track pixels in `colour` (a byte) from its history (the guest
// address of the ShipRecord's track history), and its heading line.
void scanner_draw_ship_track(std::uint32_t ship, std::uint32_t history, std::uint32_t colour);
// One dot per entry of the shot table that is in flight inside the cube.
void scanner_draw_shots();
