// The step that the main loop runs after a location screen that did not end
// the game: the location's objects go back to where they wait for the next
// visit, their sprites are deleted, location 0 is entered and the music
// stops.
#pragma once

#include <cstdint>

// Game function.
void leave_location_screen(std::uint32_t location);
