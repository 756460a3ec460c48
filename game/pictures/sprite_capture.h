// A sprite's current frame captured into a bitmap, as the frame shows it.
#pragma once

#include <cstdint>

// Game function: writes the sprite's shown width and height into the
// bitmap's first two 16-bit words. Unless the frame is a fixed picture, it
// draws the frame (scaled when the sprite is) on a box of key colour 13 at
// the place of the sprite's saved background (asking the interface for one
// first when it has none), grabs the pixels into the bitmap behind its size
// words and puts the background back; the background record's address goes
// to `background_out`.
void sprite_draw_now(std::uint32_t sprite, std::uint32_t bitmap, std::uint32_t background_out);
