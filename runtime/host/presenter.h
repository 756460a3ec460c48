// The window and its picture: the frame the game drew, converted to 32-bit
// pixels and shown, unless forced, no sooner than 15 ms after the previous
// present that drew started, nor sooner after it ended than it took.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

// The window's title; the frame-rate counter adds the rate to it.
inline constexpr const char* kWindowTitle = "Velmora";

// Commits the linear frame buffer, makes the window, the GPU device, the
// post shaders and the menu bar. Failures are fatal.
void rt_create_window_and_device();

// Shows the frame: forced, at once; otherwise no sooner than 15 ms after the
// previous present that drew started, nor sooner after it ended than it
// took, and only when the picture changed (the frame, the palette, the
// high-resolution overlay, the band or the window). The host timer asks for
// a poll at that moment.
void rt_present_frame(bool force);
// The host millisecond at which an unforced present would show a changed
// picture; none while the window shows the picture as it stands.
std::optional<std::uint64_t> rt_present_due_ms();
// Prepares, when the renderer starts, what the first present of a space
// frame's high-resolution pass would otherwise make: the pass's pictures and
// guest room, the overlay's buffer and texture at their size, and the
// overlay pass drawn once (over black, fully transparent).
void rt_prepare_hires_presents();
// The presents that drew the window so far, those that changed only the
// palette included, and the host time they took.
struct PresentTally {
  std::uint64_t presents = 0;
  std::uint64_t milliseconds = 0;
};
PresentTally rt_presents_drawn();
// The window must be drawn again at the next present (its content was lost
// or its size changed).
void rt_window_needs_drawing();
void rt_set_fullscreen(bool on);
void rt_set_window_size(int width, int height);
int rt_window_has_focus();
// The host pointer at window point (x, y): shown over the menu strip and its
// open drop-downs, hidden over the game's picture, where the game draws a
// pointer of its own (everywhere with MX_NOMENU, which leaves out the strip).
void rt_show_pointer_at(int x, int y);

// The window, or null before it is made.
SDL_Window* rt_window();

// The part of the window's client area below the menu strip, where the game's
// picture goes. False when there is no window.
struct GameArea {
  int top;  // first window row below the strip
  int width;
  int height;
};
bool rt_game_area(GameArea& area);
