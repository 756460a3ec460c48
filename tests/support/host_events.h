// Host input events put into SDL's event queue, as the window would report
// them, for the event pump to take.
#pragma once

#include <SDL.h>

#include <cstdint>

void push_key(std::uint32_t type, SDL_Scancode scancode, std::uint16_t modifiers = 0,
              std::uint8_t repeat = 0);
// The pointer at (x, y) of the window, moved by (xrel, yrel).
void push_mouse_motion(int x, int y, int xrel, int yrel);
void push_mouse_button(std::uint32_t type, std::uint8_t button);
