// The world entry tables: one resource describes the 512 cells of the world
// (`WorldEntry` records, then every cell's systems and objects, the cell and
// system feature records and a text area), stored with counts and text
// offsets; loading links it into a table of pointers. Beside the loader, the
// small routines on cells, systems and the texts built for them.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Loads the world entry resource, checks that every count, index and text
// offset lies inside it (a resource that does not load or does not fit ends
// the game naming it), links it and stores its address at `table_pointer`.
void world_tables_load(std::uint32_t table_pointer);
// A cell index split into x, y and z: bits 0-2, 3-5 and 6-8 (arithmetic
// shifts of a signed value).
void split_three_bit_fields(std::int32_t value, std::uint32_t first, std::uint32_t second,
                            std::uint32_t third);
// 1 for a system without flag bit 0 whose class is below 60.
std::uint8_t test_entry_flag_and_level(std::uint32_t system);
// Frees the wrapped lines of a record's built text, if any; answers the
// record.
std::uint32_t free_dialog_text(std::uint32_t record);
