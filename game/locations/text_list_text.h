// What the text-list window's opening, its loads and its handlers share:
// letting go of the shown text and rebuilding the category table.
#pragma once

#include <cstdint>

// Frees the line array when one is held and clears the line array, the
// picture and the current-line pointers; page 0 gets a full page again.
void release_text_list_lines();
// Copies the read-list items whose id lies in `category`, in read-list
// order, into the category table (at most its capacity).
void rebuild_category_table(std::int32_t category);
