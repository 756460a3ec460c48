// The gauges of the space panels (bars of segments, rows of cells and a
// pointer mark, in five styles chosen by a gauge's flag bytes) and two plain
// clears: a panel's indicator lamp and the display areas of the mode-9
// screen. Colours are palette indices, coordinates inclusive; nothing clips.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Clamps the gauge's two values into 0..100 and writes them back, draws the
// gauge in its style and marks its rectangle dirty (the rules left of the
// default and picture-cell styles stay outside it).
void gauge_draw(std::uint32_t gauge);
// The styles, drawn without marking anything. The cell styles clamp the
// values they show into 0..10.
void gauge_draw_cells(std::uint32_t gauge);
void gauge_draw_boxed_cells(std::uint32_t gauge);
void gauge_draw_bevel_cells(std::uint32_t gauge);
void gauge_draw_twin_bar(std::uint32_t gauge);
// An indicator lamp: its inside black when on, else its colour; marks the
// indicator's rectangle.
void panel_clear_element(std::uint32_t indicator);
// Clears the mode-9 screen's two display areas and marks them.
void panel_clear_fixed_areas();
