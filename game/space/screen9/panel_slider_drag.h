// The gauges of the mode-9 panels: their redraw when their percentages
// changed, and the slider drag, which keeps the game's systems, gauges,
// readouts, palette and sounds going frame by frame while the mouse button
// is held on a gauge and turns the pointer's column into a new setting of
// the gauge's system.
//
// A gauge's kind word says what its slider sets: with its low four bits
// non-zero, bits 4 to 7 choose the allotment (1) or the target value (2) of
// the system; the word 4096 exactly is the ten-step slider, whose target
// value goes from 0 to 10. Bit 9 redraws the gauge every time and makes a
// target slider inert while its system is out; bit 11 makes the gauge no
// slider at all.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Draws each gauge of the panel whose percentages differ from those last
// drawn (every gauge with bit 9), and records them as drawn.
void panel_redraw_changed_gauges(std::uint32_t panel);
// The drag on `gauge` of `panel`, with the player's system set `set`; it
// returns once the mouse buttons are up.
void panel_slider_drag(std::uint32_t set, std::uint32_t panel, std::uint32_t gauge);
