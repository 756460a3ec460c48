// int 33h, the mouse driver, and the delivery of its events to the handler
// that the game installed.
#pragma once

void rt_int33_mouse();
void rt_mouse_deliver_events();
