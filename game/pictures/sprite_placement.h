// Where a sprite stands and what it shows: its position, scale, animation
// sequence and fixed pictures.
#pragma once

#include <cstdint>

#include "game/records/sprite_record.h"

// Game functions (arguments and results as the guest sees them).

// Places the sprite's anchor (its point less the scaled hotspot) at x, y, or
// at 320, 240 when either is below 1; a composite sprite moves its alternate
// point. A scaled sprite takes its shown size and a layer from its point.
// The control's rectangle follows the point.
void sprite_set_position(std::uint32_t sprite, std::int32_t x, std::int32_t y);
// Starts sequence `n` of the sprite's file from its beginning; the frame
// counter restarts whatever `n` is. An unknown or empty sequence, or the
// running one, changes nothing else. The script is not stepped here.
void sprite_set_sequence(std::uint32_t sprite, std::int32_t n);
// Scales the sprite by scale / 256 for 1..255; any other value shows it at
// full size and keeps the scale it had.
void sprite_set_scale(std::uint32_t sprite, std::int32_t scale);
// Shows the fixed picture (its first two 16-bit words are its size,
// unscaled), or with 0 goes back to the animation, restarting its sequence.
void sprite_show_picture(std::uint32_t sprite, std::uint32_t picture);

// Puts the control's rectangle around the frame that stands on the sprite's
// point, and copies it to the absolute rectangle.
void place_sprite_rectangle(Sprite sprite);
