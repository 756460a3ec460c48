// The frames of a loaded space sprite file: decoding them once into plain
// pictures, drawing them as an animation and the small operations on them
// that the game reaches only through its data.
#pragma once

#include <cstdint>

// Decodes every frame into one block, once; `label` (a text or 0) names the
// allocation.
void space_decode_sprite_frames(std::uint32_t file, std::uint32_t label);

// Draws the current frame at (x, y) and steps the animation once the clock
// has passed the period since the last step: 1 while it runs, 0 when it
// wrapped to frame 0 or the record has no frames.
std::uint32_t space_sprite_draw_next_frame(std::uint32_t file, std::int32_t x, std::int32_t y);
void space_sprite_rewind(std::uint32_t file);
// The frame slot of frame `index`, 0 outside the frames.
std::uint32_t space_sprite_frame_slot(std::uint32_t file, std::int32_t index);
// Overwrites the stored data of a compressed frame with width x height
// bytes from `source`; nothing when they would run past the loaded data.
void space_sprite_copy_frame(std::uint32_t file, std::uint32_t source, std::int32_t index);
