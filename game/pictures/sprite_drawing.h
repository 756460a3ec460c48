// Drawing a sprite's frame: the draw handler that every sprite registers on
// its control, and the decoded copy of a frame that a sprite keeps so that a
// frame that does not change is decoded once.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Makes the sprite's decode buffer hold `frame` decoded at the sprite's
// stored frame size, when the frame is keyed (its first byte is the key
// colour 0x0D) or `force` is set; a buffer large enough is reused. An opaque
// frame, and a keyed one larger than 0x10000 bytes without `force`, leave the
// sprite without a buffer. Answers 1, or 0 when there was no memory for the
// buffer (the sprite then has none and the frame must not be drawn).
std::int32_t sprite_decode_frame(std::uint32_t sprite, std::uint32_t frame, std::uint32_t force);
// The kind-8 handler: draws the sprite whose entry it is (the entry's caller
// value) at its point, or over its saved background while the control keeps
// one; composite sprites also draw their current frame at the alternate
// point. Answers -1.
std::int32_t sprite_draw_handler(std::uint32_t unused, std::uint32_t entry);
