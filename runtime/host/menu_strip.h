// The menu strip's start on a window.
#pragma once

struct SDL_Window;

// Starts the strip (its font and menus) for the window; null (tests without
// a display) leaves the drop-downs unbounded. Later calls change nothing.
void menu_strip_start(SDL_Window* window);
// Lets the started strip draw on the GL context current on this thread;
// fatal when it cannot.
void menu_strip_start_drawing();
