// The sprite-name list: a resource of numbered names of sprite files, loaded
// at start-up, and the file names made from it.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Loads the list and builds the table of its names' addresses. The list is
// a 32-bit count, then that many NUL-terminated names packed one after the
// other; a list that does not load, or whose names run past its end, ends the
// game, and so does a table that cannot be allocated.
void sprite_names_load();
// Frees the table and releases the list; the globals keep their values.
void sprite_names_free();
// What `sprite_file_name` answers for a number that names no file.
inline constexpr std::uint32_t kNoSpriteName = 0;

// Name `n` of the list, cut at its first blank, with the suffix of `variant`
// 0, 1 or 2 appended (none for another variant), in the module's name buffer,
// whose address it answers. A name and suffix longer than the buffer holds are
// cut. A number outside the list (or no list loaded) and a name that is empty
// before its first blank give kNoSpriteName. `context` is not read.
std::uint32_t sprite_file_name(std::uint32_t context, std::int32_t n, std::int32_t variant);
