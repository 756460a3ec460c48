// The controls of the world screen: the map area, the map-kind, view,
// arrow, leave and panel buttons on one root; the screen's picture set and
// marker sprite; the place panel; the lock of the leave buttons; the
// highest speed code the ship allows; and the announcement of a place in
// the message log.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Destroys the panel root that `panel` keeps, frees its block and empties
// the global; nothing when it keeps none.
void close_world_panel(GuestField<std::uint32_t> panel);

// Game functions (arguments and results as the guest sees them; the
// handlers take a control, its handler entry and the event).

// Creates the screen's 21 controls under `root` with their handler entries;
// a control whose block could not be had is left out with its entries.
void world_build_screen_controls(std::uint32_t root);
// Loads the picture bundle, the hidden marker sprite and the array of the
// bundle's pictures; a block that cannot be had ends the game.
void world_load_screen_pictures();
void world_free_screen_pictures();
// `WorldSettings` +12: the highest speed code of drive 0 by the ship's
// rating (a negative rating counts as 0).
void world_refresh_highest_speed();
// Disables (flag set) or enables the three leave buttons; disabling also
// selects drive 0.
void world_set_leave_lock(std::uint32_t flag);
// Closes the journey and filter panels and draws the place panel; -1.
std::int32_t world_show_place_panel(std::uint32_t control, std::uint32_t entry,
                                    std::uint32_t event);
// Posts `text` about the place at `reference` in the message log, unless it
// is the place announced last: then the memory of that place is cleared.
void world_announce_place(std::uint32_t reference, std::int32_t code, std::uint32_t text);
