// The party screen of game mode 1: before a location is entered the player
// chooses walkers out of its walker list into four slots and items out of
// its item list into a strip, or watches the prescribed party arrive. On a
// confirmation the lists, the preferred walker and a rating of the choice are
// written back into the location record for entering; otherwise the lists
// are joined again and the result is the next game mode.
#pragma once

#include <cstdint>

// Game function: the dialog result, sign-extended from its low 16 bits; 11
// is a confirmation.
std::int32_t mode1_screen_run();
