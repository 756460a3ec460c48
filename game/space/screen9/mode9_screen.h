// The mode-9 screen, the full-screen page of the player's ship systems: its
// record made at game start and freed at game end, its set-up and release
// around each visit, and the runner that the main loop and the mode-7 screen
// call. The two space screens hand over to each other while the space scene
// stays set up; `space_screen_flags` says which of them is set up and which
// one entered the other.
#pragma once

#include <cstdint>

// Makes the `Mode9Screen` record, not set up, with computer control on
// unless the game setting turns it off everywhere; the game ends when no
// memory is left. Returns the record.
std::uint32_t space_mode9_startup();
// Frees the record: 1 when there was one, else 0.
std::uint32_t space_mode9_shutdown();
// Builds the panels, readies the mouse, the palette and the frame and gives
// the player's systems their gauges. Returns 1; a missing record or a failed
// build ends the game.
std::uint32_t space_mode9_setup();
// Frees the panels and takes the gauges from the player's systems. Returns 1.
std::uint32_t space_mode9_teardown();
// One visit of the screen: set-up, the frame loop and the release that its
// ending asks for. Returns the next game mode.
std::uint32_t run_space_mode9();
