// The flush: every dirty span of the frame goes to video memory through the
// video driver's copy slot and is emptied, while the software cursor, which
// lives in video memory only, is drawn again wherever a copied span covered
// it, and a cursor move that the mouse handler had to postpone is completed.
#pragma once

// Copies the dirty spans of rows 0 to height - 1, in ascending order, unless
// a palette fade runs; holds the video-busy flag meanwhile. Keeps es, ebp,
// ebx, esi and edi.
void flush_dirty_rows();

// Register routines of the flush; each keeps every register.
// Removes the cursor when a move is pending.
void remove_cursor_if_move_pending();
// When a move is pending and the cursor is not drawn: moves the cursor to the
// last event position and draws it there unless it is hidden.
void finish_pending_cursor_move();
// ebx = row, ebp = first column from the cursor's visible left edge, edx =
// column count: saves the video bytes of those columns again as the cursor's
// background and draws the cursor over them.
void redraw_cursor_over_span();
