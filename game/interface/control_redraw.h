// The redraw of the controls over the picture that other code paints: saved
// backgrounds that erase a control when it moves, hides or goes, the spread
// of redraw requests to overlapping controls, and the once-per-pass redraw
// that brings the frame up to date.
#pragma once

#include <cstdint>

// Derives the rectangles, sorts the table when asked, spreads the requests,
// erases, saves new backgrounds and sends draw events back to front; each
// draw result is stored at `result`, and one of 0 or more ends the pass.
void redraw_controls(std::uint32_t result);
// Adds `flags` to every control that overlaps the rectangle (four 16-bit
// values, inclusive) and may be drawn, and spreads from each in turn.
void invalidate_control(std::uint32_t control, std::uint32_t flags, std::uint32_t rectangle,
                        std::int32_t include_behind);
// Copies the saved pixels inside the rectangle back into the frame, only
// onto frame rows and columns; no dirty marking.
void paint_saved_background(std::uint32_t background, std::uint32_t rectangle);
// Erases the control from the frame: repaints its saved background at the
// position rectangle (x, y, width, height), asks the controls over it to be
// drawn again and marks it dirty.
void restore_control_background(std::uint32_t control, std::uint32_t position);
// Drops every saved background without painting it back and asks for new
// ones and a redraw.
void free_control_buffers();
