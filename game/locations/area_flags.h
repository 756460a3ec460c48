// The areas of the current view by id, and their enabled bytes in the
// current location's `AreaFlagRecord` for the current view.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// The index of the area in the loaded table, -1 when it is not there or no
// table is loaded.
std::int32_t area_find_index(std::int32_t id);
// The guest address of the area's enabled byte; 0, with a debug line, when
// the area or the view's flag record is missing.
std::uint32_t area_flag_pointer(std::int32_t id);
void area_enable(std::int32_t id);
void area_disable(std::int32_t id);
