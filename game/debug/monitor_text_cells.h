// The debug monitor's cell writers, which draw everything it shows onto the
// monochrome text screen with the drawing attribute, and its text-mode mouse
// cursor, which changes only the attribute of the cell under the mouse.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void debug_monitor_put_text(std::int32_t column, std::int32_t row, std::uint32_t text);
void debug_monitor_put_char(std::int32_t column, std::int32_t row, std::uint32_t character);
void debug_monitor_put_run(std::int32_t column, std::int32_t row, std::uint32_t character,
                           std::int32_t count);
void debug_monitor_track_mouse();

// The character of the monitor's table at `glyph`, once at (column, row) or
// `count` times from there on, through the cell writers.
void put_monitor_glyph(std::int32_t column, std::int32_t row, std::uint32_t glyph);
void put_monitor_glyph_run(std::int32_t column, std::int32_t row, std::uint32_t glyph,
                           std::int32_t count);

// The attribute the cell writers store.
void set_monitor_drawing_attribute(std::uint8_t attribute);
std::uint8_t monitor_drawing_attribute();

// The monitor's loops: reads the mouse until no button is held.
void monitor_wait_buttons_released();
