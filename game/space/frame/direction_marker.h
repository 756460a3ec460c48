// The marker at the edge of the 3D view that shows where the selected ship
// lies, seen from the player's ship.
#pragma once

#include <cstdint>

// Pictures of the mode-7 screen's bundle, one for each edge.
inline constexpr std::uint32_t kMarkerUpperEdge = 0x82;
inline constexpr std::uint32_t kMarkerLeftEdge = 0x84;
inline constexpr std::uint32_t kMarkerRightEdge = 0x85;
inline constexpr std::uint32_t kMarkerLowerEdge = 0x87;
// Bearings beyond this (14-bit angle units) put the marker on a side edge.
inline constexpr std::int32_t kMarkerSideBearing = 0xA80;

// Game function (no arguments): nothing without a selected ship, with the
// marker switched off, or for a ship straight ahead or level with the
// player's ship.
void ship_draw_direction_marker();
