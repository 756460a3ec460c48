// The routine that a table of the game's data names to add an object to the
// current location's list of added objects.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Appends `object` (an ObjectRecord) to the list, twice if asked twice. The
// result, in the low 16 bits of eax, is the low 16 bits of `location`, the
// current location's number for a negative one, and 0, with a debug line,
// for 0; the object goes to the current location either way.
std::int16_t location_list_add_object(std::uint32_t object, std::int32_t location);
