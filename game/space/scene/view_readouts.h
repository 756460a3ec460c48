// The readouts of the mode-7 control panel: where the selected ship lies as
// seen from the player's ship (a direction name, its system's value and a
// row of eight direction pictures), two of the player's ship's angles and
// its readout value, refreshed on every frame.
#pragma once

#include <cstdint>

// The mode-7 text items whose boxes the readouts fill, 20 bytes apart.
inline constexpr std::uint32_t kReadoutItems = 0x566434;
// The colour that clears a readout's box.
inline constexpr std::uint32_t kReadoutBox = 0xA9;

// The size of the buffers that readouts are formatted into.
inline constexpr std::uint32_t kReadoutBufferBytes = 80;

// Saves the text state and selects the panels' label text: font 0 in
// colour 0xAD over shadow 0.
void begin_readout_text();
// The game's format with one integer, or one real as a double, into a
// readout buffer: a text that does not fit is cut.
void format_readout_int(std::uint32_t buffer, std::uint32_t format, std::int32_t value);
void format_readout_real(std::uint32_t buffer, std::uint32_t format, long double value);
// Angle `index` (0 heading, 1 pitch) of the ship, scaled and cut toward zero.
std::int32_t readout_angle(std::uint32_t ship, std::uint32_t index);

// Game functions (arguments and results as the guest sees them).

// Clears the inside of the text item's box below its top row and right of
// its left column to `colour`, draws the text (none when 0) one right and
// two down of the corner, and marks the box shifted as the text.
void readout_draw_text(std::uint32_t item, std::uint32_t text, std::int32_t colour);
// The value formatted into the item's own buffer (nothing without one),
// then drawn as `readout_draw_text` draws a text.
void readout_draw_value(std::uint32_t item, std::int32_t value, std::int32_t colour);
// The direction code of the selected ship as seen from the player's ship;
// all eight direction pictures at state 2, those of the code's mark pattern
// at state 0.
std::int32_t view_update_direction_marks();
// The index of the system that belongs to the direction of `other` as seen
// from `ship`; 0 for a code outside 0 to 7.
std::int32_t ship_facing_system_by_table(std::uint32_t ship, std::uint32_t other);
// The direction pictures with the toggles beside them while the picture
// flag is set, then the readouts of the player's ship.
void space_draw_view_panels();
