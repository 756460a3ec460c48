// The window's picture: the frame the game drew, shown at most every 15 ms
// unless forced.
#pragma once

void rt_present_frame(bool force);
