// The cursor shapes handed to the mouse layer's software cursor: making a
// `CursorShape` the current one, reading the current one back, loading the
// two cursor sets at start-up and freeing them at shutdown, and choosing a
// shape of the pointer set by kind.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Makes `shape` the mouse layer's current shape between a hide and a show of
// the cursor, which is visible afterwards. The image of the current shape
// stays locked against paging; the layer's built-in image, and the image
// address 0 of a shape without a picture, are never locked.
void set_cursor_shape(std::uint32_t shape);
// Fills `shape` from the mouse layer's current shape; returns `shape`.
std::uint32_t get_cursor_shape(std::uint32_t shape);
// Loads the pointer set and the busy set into one pixel buffer and keeps the
// current shape as the start-up shape. Without a buffer nothing is loaded;
// a cursor resource that is missing, or too short for its bitmaps, ends the
// game with a message that names it.
void cursor_startup();
// Puts the start-up shape back and frees the images.
void cursor_shutdown();
// Kind -1: the start-up shape. Kinds 0 to 3 and 8 to 11 choose a pair of
// images of the pointer set, the variant flag the second of the pair; kind 3
// changes nothing while the cursor shows an object. Other kinds, and kind 11
// with the variant, have no image and change nothing. A shape that is
// already current is not drawn again.
void set_cursor_kind(std::int32_t kind, std::uint32_t variant);
