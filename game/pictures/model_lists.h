// Model list files: a count, then that many `ModelListEntry` records and
// one more that ends the list, each naming a model and its texture table.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Reads the model list `name` (the model prefix followed by the name, else
// the bare name) into a block kept in the block list, then loads each
// entry's model into it and attaches the entry's texture table to that
// model. A file that does not open or holds fewer records than its count
// ends the game with the library's load report.
void model_list_load(std::uint32_t name);
// Keeps `block` in the block list, to be freed at shutdown: the new
// `BlockEntry`. One that cannot be allocated ends the game with the load
// report.
std::uint32_t cache_add_block(std::uint32_t block);
