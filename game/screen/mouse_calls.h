// The game's calls of the int 33h mouse driver: its set-up with the game's
// own event handler, the driver reset, the ranges and the position in pixels
// (the driver works in eighths of a pixel), and the press and release
// queries. Each keeps every register it does not answer in.
#pragma once

#include <cstdint>

// Resets the driver, installs mouse_event_handler for movements and left
// and right presses and releases, sets the ranges to the screen and the
// mickey ratio, centres the pointer and the cursor and records the driver's
// IRQ. Answers 0, or 0xFFFFFFFF (installing nothing) without a driver.
std::uint32_t init_mouse();
// The driver reset; answers ax as the driver does (FFFFh with a driver).
std::uint16_t mouse_call();
// The pointer's range in pixels (low 16 bits of each).
void mouse_set_x_range(std::uint32_t min, std::uint32_t max);
void mouse_set_y_range(std::uint32_t min, std::uint32_t max);
// Moves the pointer and the cursor to (x, y) in pixels (low 16 bits of each);
// the cursor is shown afterwards, also when it was hidden.
void mouse_set_position(std::uint32_t x, std::uint32_t y);

// How often the buttons of `flags` (bit 0 left, bit 1 right) were pressed,
// or released, since the last such query, as 16 bits; also stores the 16-bit
// position in pixels of the last one at `x_out` and `y_out` and its
// game-clock time at `time_out`. With no button in `flags`: 0, nothing
// stored. With both, the last button pressed (released) is asked last, and
// the position is its.
std::uint32_t mouse_button_presses(std::uint32_t flags, std::uint32_t x_out, std::uint32_t y_out,
                                   std::uint32_t time_out);
std::uint32_t mouse_button_releases(std::uint32_t flags, std::uint32_t x_out, std::uint32_t y_out,
                                    std::uint32_t time_out);
