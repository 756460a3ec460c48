// A visit's space scene: everything the space frame loop needs, built before
// it and released after it.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Builds the 3D engine, camera, lights, panel bitmaps, frame, backdrop,
// sounds, the six panels, the scene of the scene number to start (scene 8
// for none), shots, scanner, effect sprites and command keys; the screen is
// then set up with the tactical view (3) showing: 1. A missing or invalid
// screen record, a render start-up that fails, bitmaps that did not load
// and memory that cannot be had end the game.
std::uint32_t space_setup();
// The reverse of `space_setup`: every block it allocated is released, the
// ships leave the scene (after their object scripts ran once more, unless
// the game is quitting) and the screen is no longer set up: 1.
std::uint32_t space_teardown();
