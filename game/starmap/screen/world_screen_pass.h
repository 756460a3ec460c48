// The world screen's handler of every pass of its dialog loop: the spin of
// the map view or the globe of the system view, the journey and the object
// moves in the background, and on every 16th pass (or at once when a
// sub-screen request waits) the timed events, sub-screen requests and a
// destination that a jump left to be taken in. A destination goes through
// two eligible passes: the first takes it in and locks the leave buttons,
// the next releases the lock and presses Engage.
#pragma once

#include <cstdint>

// The map kind that the current place's sub-places ask for: the system
// view for a planet, else the cell view when it names a system, feature or
// object; false (and the map kind as it was) when it names none of them.
bool set_map_kind_of_sub_places();
// The speed code that came with a destination: the highest the ship allows
// for kHighestSpeedRequest, else the code itself, into the settings' drive-0
// speed; the request is then cleared. Nothing without one.
void select_requested_speed();
// Announces the current place with `code` and remembers it as announced.
void announce_current_place(std::int32_t code);

// Game functions (arguments and results as the guest sees them).

// The kind-10 handler; -1, or the result of the Engage button that the pass
// pressed.
std::int32_t world_screen_pass(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Makes the destination of the current world location the current place and
// opens the journey panel for it.
void world_enter_destination();
