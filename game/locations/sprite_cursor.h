// The cursor made from a sprite's current frame: the picture of the object
// that the player holds. The image is a block of its own, freed when another
// sprite cursor replaces it or the cursor drops it; stack levels, the shape
// under the busy cursor, the start-up shape and the mouse layer's current
// shape that still name it lose their image then, so that no pointer is ever
// drawn from the freed block.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Stores `object_id` as the cursor object id and makes the cursor from the
// sprite's frame, or, for sprite 0, puts the start-up shape back. A frame
// that stays 5 pixels or smaller after one animation step, an image that
// cannot be allocated and a sprite without a frame end the game.
void cursor_from_sprite_frame(std::uint32_t sprite, std::int32_t object_id);
// Frees the sprite cursor's image, when there is one, and takes it from the
// stack levels, the shape under the busy cursor, the start-up shape (kept
// while a sprite cursor showed) and the current shape.
void free_sprite_cursor_image();
// Gives the normal cursor back (sprite 0, no object) through the function
// table.
void restore_normal_cursor();
// The sprite's current frame: a packed picture.
std::uint32_t sprite_get_frame(std::uint32_t sprite);
// The address of the sprite's two 16-bit hot-spot words (0: the middle).
std::uint32_t sprite_get_hot_spot(std::uint32_t sprite);
