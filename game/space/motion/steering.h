// The commands a computer-driven ship flies by: turn commands toward a
// point, and the smoothing that makes commands change gradually and damps
// their reversals.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Writes to `out` (three floats) the heading, pitch and bank commands that
// turn `ship` (a ShipRecord) toward `point` (three floats).
void ship_steer_toward_point(std::uint32_t ship, std::uint32_t point, std::uint32_t out);
// Replaces the four commands (floats) by their values smoothed through
// `history` (a CommandHistory).
void ship_smooth_commands(std::uint32_t history, std::uint32_t heading, std::uint32_t pitch,
                          std::uint32_t bank, std::uint32_t throttle);
