// The item list of the world map: one `MapItem` per place that the current
// map kind shows (the grid map of all cells, the view of the cursor cell, or
// the system view of the current system with its planets laid out on one
// row). Each builder drops the list before, makes the new one and then keeps
// the current place only while the new list still shows it.
#pragma once

#include <cstdint>

#include "game/records/world_records.h"

// The half size in pixels of a planet of the system view's row, by its kind.
std::int16_t planet_half_size(const PlanetRecord& planet);

// Game functions (arguments and results as the guest sees them).

// 1 in al when region `region` (taken modulo 32) is shown; `flags` is not
// read.
std::uint8_t map_region_shown(std::uint32_t flags, std::int32_t region);
void map_list_build_grid();
void map_list_build_cell();
void map_list_build_system();

// The builder of the current map kind; nothing for an unknown kind.
void map_list_build_current();
// Destroys the list's items through the run-time library's array routine
// and frees its block; the list is then empty.
void release_map_item_list();
