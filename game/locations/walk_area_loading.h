// Loading the walk areas of a view when its scene is built: the view's
// palette, its area resource (outside input, checked whole before use) and
// the view's `AreaFlagRecord`, made the first time the view is loaded.
#pragma once

#include <cstdint>

// Game function: releases the table of the view before, loads the view's
// palette and areas and makes sure the flag record of (location, view)
// exists. An unknown view ends the game; a damaged area resource ends it
// naming the resource.
void load_location_areas(std::int32_t location, std::int32_t view_id);
