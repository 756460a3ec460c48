// The menu strip's start on a window.
#pragma once

struct SDL_Window;

// Starts the strip on the window and the GL context current on this thread;
// fatal when it cannot draw there. Later calls change nothing.
void menu_strip_start(SDL_Window* window);
