// The number table: a list of object ids read from a small text resource of
// the game's data, one number a line, "#" lines being comments.
#pragma once

#include <cstdint>

// `NumberTable` (8 + 4 * count bytes): the count, then the values in text
// order; the last word stays 0.
inline constexpr std::uint32_t kNumberTableCount = 0;
inline constexpr std::uint32_t kNumberTableValues = 4;

// Game function: a new table of the text's entries, or 0 when the text holds
// none or is missing. Arguments that callers push are not read.
std::uint32_t object_table_load();
