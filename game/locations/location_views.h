// The views of the current location, found by id in its view table, and
// the spots of a view where objects are put.
#pragma once

#include <cstdint>
#include <optional>

#include "game/records/walk_area_records.h"

// The first view of the current location's view table with `view_id`.
std::optional<LocationView> find_location_view(std::int32_t view_id);

// Game function: writes x and y (sign-extended) of spot `spot` (0 to 3) of
// spot set `set` of the view; nothing, with a debug line, for an unknown
// view, set or spot.
void location_find_spot(std::int32_t view_id, std::int32_t set, std::int32_t spot,
                        std::uint32_t x_address, std::uint32_t y_address);
