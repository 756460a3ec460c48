// The start values of a new location record.
#pragma once

#include <cstdint>

// The start values of a new record: every word, halfword and byte that
// starts with all bits set; the block is zeroed before.
void write_location_start_values(std::uint32_t record);
