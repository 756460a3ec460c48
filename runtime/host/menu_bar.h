// The menu bar: a strip of menus drawn at the top of the window, above the
// game's picture, and the commands it sends.
#pragma once

#include <cstdint>

union SDL_Event;

// Builds the menus (called once by window creation, after the GPU device).
void rt_build_menu_bar();
void rt_update_menu_checks();
void rt_on_menu_command(int id);

// Shows the strip in the window (windowed) or takes it away (fullscreen).
void rt_attach_menu_bar(bool attached);

// Height in pixels of the strip as the window shows it now (0 when the strip
// is not attached: fullscreen, MX_NOMENU, or before it is built).
int menu_strip_height();
// Draws the strip over the top of the current frame; the renderer calls it
// just before the frame is shown.
void menu_strip_draw();
// Gives a window event to the strip; true when the strip used it (the game
// must not see it then). As on a native menu bar: the pointer opens and
// chooses; F10 or a lone Alt opens the first menu, Alt + an access key its
// menu; arrows move, Return chooses, Escape closes; a release goes where its
// press went.
bool menu_strip_handle_event(const SDL_Event& event);
// A menu of the strip is open.
bool menu_strip_menu_open();
// Window point (x, y) lies on the strip or on an open drop-down.
bool menu_strip_covers(int x, int y);
// Shows the strip again when it changed since it was last drawn, at most
// every 15 ms: the event pump calls it, so the strip answers also while the
// game presents nothing.
void menu_strip_serve(std::uint64_t now);
// A menu command chosen in the strip reaches the event pump as an SDL user
// event of this type, its id in `user.code`.
unsigned menu_command_event_type();
