// The party screen's two pools, made from the location's walker and item
// lists: the items that are not offered here are taken out, every pool object
// gets a hidden sprite named by its numbered text, and the walkers' companion
// records age by the whole minutes since their last update.
#pragma once

// Game function.
void mode1_load_pools();
