// Clearing and filling the game's 640 x 480 frame, and the clip rectangle of
// the 2D primitives.
#pragma once

#include <cstdint>

// The clip bounds as last set: x1, y1, x2, y2 (inclusive).
inline constexpr std::uint32_t kClipBounds = 0x5896B4;

// Game functions (arguments and results as the guest sees them).

// Fills the frame with the colour, marks it dirty and flushes it at once.
void clear_screen(std::uint8_t colour);
// Fills columns x1 to x2 of rows y1 to y2 (inclusive) with the value; no
// clipping, no dirty marking. A row of negative length is left alone.
void fill_screen_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::uint8_t value);
// Stores the bounds and makes them the clip rectangle (`set_clip_rect`).
void set_clip_bounds(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);
