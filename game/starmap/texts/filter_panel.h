// The world screen's filter panel: nine toggles on the right of the map, two
// for parts of the map drawing, five that show or hide the places of the
// five regions and two more drawing switches. Its controls are made when it
// opens while none exist; the journey panel takes them away again.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Handler of the world screen's filter button: closes the journey panel,
// makes the panel's controls unless they exist and draws the panel; -1.
std::int32_t world_open_filter_panel(std::uint32_t control, std::uint32_t entry);
// Handler of the nine toggles (the entry's caller value says which): flips
// its setting, rebuilds the map's list for the region and marker toggles,
// redraws its state box, plays its sound and asks for the toggle and the
// map to be redrawn; -1.
std::int32_t world_filter_button(std::uint32_t control, std::uint32_t entry);
