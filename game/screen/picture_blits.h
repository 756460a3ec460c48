// Bitmaps into the frame and frame rectangles back into packed buffers: the
// opaque copy, the centred copy clipped to the blit clip with its key colour,
// the keyed copy that tests four pixels at a time, and the grab. None marks
// rows dirty. Every routine that finds frame rows through the row-start
// table writes only rows 0 to height - 1 and the frame's columns; bitmaps
// with a width or height of 0 or less draw nothing.
#pragma once

#include <cstdint>

// Copies the bitmap opaque with its top-left pixel at (x, y).
void draw_picture(std::int16_t x, std::int16_t y, std::uint32_t bitmap);
// Draws the bitmap centred on (x, y), clipped to the blit clip, pixels of the
// key colour transparent. Column x is picture column w / 2 (rounded down).
void draw_picture_clipped(std::int16_t x, std::int16_t y, std::uint32_t bitmap);
// Copies the bitmap with its top-left pixel at (x, y) of the frame found
// through ScreenInfo (frame + y x pitch + x), pixels of value 0x0D
// transparent; not clipped, its callers keep it inside the frame.
void draw_bitmap_keyed(std::int32_t x, std::int32_t y, std::uint32_t bitmap);
// Copies the w x h rectangle at (x, y) of page `page` (0 the frame, 1 the
// full-screen page after it) into `destination`, rows packed. Destination
// bytes whose pixels lie outside the frame are left as they were.
void grab_screen_rect(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                      std::uint32_t destination, std::uint32_t page);

// The key colour of the clipped draw; answers it in al.
std::uint8_t set_blit_key_colour(std::uint32_t colour);
// Sets, or stores at `values`, the blit clip as four 16-bit values: x min,
// y min, x max, y max.
void set_blit_clip(std::uint32_t values);
void get_blit_clip(std::uint32_t values);

// Register routines.
// ebx = x, edi = y (16-bit, sign-extended), esi = bitmap: places the bitmap
// centred on (x, y) and cuts it to the blit clip. CF set: nothing visible.
// CF clear: ebx and edi = frame column and row of the first visible pixel,
// ecx = visible rows, and the work area holds the first pixel's offset, the
// visible width, the visible rows and the source row skip.
void clip_blit_rect();
// ebx = x, edi = y, esi = first source pixel, ebp = pixels per row, cx =
// rows, edx = source bytes skipped after each row: copies the rows, leaving
// the frame where a pixel has the blit clip's key colour. Keeps every
// register.
void blit_keyed_rows();
// ebx = x, edi = y, esi = bitmap: copies the bitmap opaque. Keeps every
// register.
void blit_rows();
