// The mouse cursor that the game draws itself, straight into video memory
// over the flushed frame: the current shape clipped at the cursor position,
// the video bytes under its visible part saved, then drawn and later put back
// through the video driver's cursor-row slots; and the counted hide and the
// show around it. Each keeps every register and leaves the driver's current
// bank selected as it found it.
#pragma once

#include <cstdint>

// Draws the cursor at the cursor position unless it is drawn. A cursor that
// shows no pixel on the screen (off the screen, a hot spot far outside the
// shape, a shape without pixels), or whose visible part would not fit the
// saved-background area, is neither saved nor drawn, and the drawn flag
// stays 0.
void draw_software_cursor();
// Puts the saved background back when the cursor is drawn.
void remove_software_cursor();

// Removes the cursor when it is shown, then counts one more hide.
void hide_mouse_cursor();
// Draws the cursor when it is hidden, whatever number of hides came before,
// and counts it shown.
void show_mouse_cursor();
// 1 when the cursor is shown, else 0; answers ecx = the hide count.
std::uint32_t mouse_cursor_visible();
