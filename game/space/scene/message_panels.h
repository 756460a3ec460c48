// The message panels of the space scene: each ship's ring of short lines
// that the game posts about it, the last three of which the ship information
// panel shows, scrolling newer lines in one at a time while it is drawn.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The game's own function behind the named entry point `N_dbg_msg`: posts
// the text (at most 50 characters of it) to panel `panel` (0 to 10). The
// first post allocates the block; a post to a muted panel, to a panel
// outside 0 to 10, or with no block to be had is dropped.
void message_panel_post(std::int32_t panel, std::uint32_t text);
// A zeroed block of all panels.
void message_panels_alloc();
// Releases the block, if any; the mute mask stays.
void message_panels_free();
// Posts to the panel are dropped, or taken again; the panel number counts
// modulo 32.
void message_panel_mute(std::int32_t panel);
void message_panel_unmute(std::int32_t panel);
// Draws the panel's three newest shown lines into the message area of the
// information panel with the current text state, then lets the next line
// scroll in when its time has come. Nothing without a block or outside 0
// to 10.
void message_panel_draw(std::int32_t panel);
// Posts each ship's text, split at the game's separator, to the ship's
// panel: spaces after a separator are skipped and empty pieces not posted.
// A text is taken up to its 255th character.
void space_post_ship_texts();
