// The sub-screen request that an object script leaves during space flight:
// the space code serves it once the script has finished. Code 7 runs the
// screen of game modes 2 to 4 over the battle until the request changes;
// the other codes end the space mode, sound the alarm, lock or unlock the
// panels, stagger the destruction of every ship, or just clear the request.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Serves the pending request, after ending the space mode when the current
// location is one of the two that stand for having left: 1 when the screen
// of code 7 ran, else 0.
std::uint8_t space_run_subscreen_request();
// No request: code 255, the object and both words -1; the scene word at
// 0x567F8C -1 too.
void subscreen_request_clear();
