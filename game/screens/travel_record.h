// The travel record's start values, and the journey step that the location
// screen, the world module and the mode-0 screen run through the screens.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Runs the world module's journey step and returns what it returns.
std::uint32_t world_travel_tick();
// Fills a `TravelState` with full supplies and range counters and the word
// at +16 set to 1; returns the record.
std::uint32_t travel_record_init(std::uint32_t record);
// Start-up initialiser of the run-time library: gives the travel state of the
// world module its start values before the game's main function runs.
void travel_record_startup();
