// int 33h, the mouse driver: host motion and buttons turned into driver
// state, and the delivery of its events to the handler the game installed.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "runtime/machine/dropping_ring.h"

// Event bits: 1 movement; for button i (0 left, 1 right, 2 middle) a press is
// 2 << 2i and a release 4 << 2i.
inline constexpr std::uint32_t kMouseMoved = 1;
inline constexpr int kMouseButtonCount = 3;

struct MouseEvent {
  std::uint32_t events;
  std::uint32_t buttons;  // the button state after the event
};

// 31 events can wait; further ones are dropped.
using MouseEventQueue = DroppingRing<MouseEvent, 32>;

struct MousePoint {
  int x = 0;
  int y = 0;
};

struct MouseDriverState {
  // The ranges of functions 07h and 08h; never reset by the driver itself.
  int min_x = 0;
  int max_x = 639;
  int min_y = 0;
  int max_y = 479;
  std::uint32_t handler = 0;  // guest address of the game's handler, 0 when none
  std::uint16_t event_mask = 0;
  std::uint32_t buttons = 0;  // 1 left, 2 right, 4 middle
  std::array<std::uint32_t, kMouseButtonCount> presses{};
  std::array<std::uint32_t, kMouseButtonCount> releases{};
  // Where each button was last pressed and released, answered with the counts.
  std::array<MousePoint, kMouseButtonCount> press_points{};
  std::array<MousePoint, kMouseButtonCount> release_points{};
  // Mickeys since the game last read them, and the parts of a mickey (in
  // 1/400ths) that the next motion adds to.
  std::int64_t mickeys_x = 0;
  std::int64_t mickeys_y = 0;
  int remainder_x = 0;
  int remainder_y = 0;
  MousePoint reported{-1, -1};  // the first delivery always reports a movement
  // The position function 04h set and the frame pixel it put the host pointer
  // on: a range has more units than the frame has pixels, so the position
  // holds as set, within the ranges, until a read finds the host pointer off
  // that pixel.
  struct Placement {
    MousePoint position;
    MousePoint pixel;
  };
  std::optional<Placement> placed;
  bool delivering = false;
  std::optional<std::uint64_t> motion_read_ms;  // none before the first read
  // The counts of functions 05h and 06h (by function and button number)
  // answered since the driver's calls last took host input.
  std::bitset<8> counts_answered;
  std::bitset<0x40> functions_used;
  MouseEventQueue queue;
};

extern MouseDriverState g_mouse_driver;

// What the driver asks of the host, which installs its own: the user's mouse
// options (the sensitivity in percent, at 100 four host pixels make one
// mickey, and whether the y motion is inverted) and the move of the host's
// cursor to a frame pixel. Until the host installs them, either one ends the
// program with a fatal error.
struct MouseOptions {
  int sensitivity;
  bool invert_y;
};
struct MouseHost {
  MouseOptions (*options)();
  void (*warp_cursor)(int x, int y);
};
extern MouseHost g_mouse_host;

void rt_int33_mouse();

// Relative host motion in host pixels, counted as mickeys.
void rt_mouse_motion(int dx, int dy);
// A host button press (`pressed`) or release; `buttons` holds the bits that
// changed (1 left, 2 right, 4 middle). The host pointer already shows it.
void rt_mouse_button(std::uint32_t buttons, bool pressed);

// The cursor in the game's coordinates (the ranges of functions 07h and 08h).
void rt_mouse_position(int& x, int& y);
// Places the cursor at a point in the game's coordinates, and the host's
// cursor with it.
void rt_mouse_set_position(int x, int y);

// Run by every poll and by the calls that take host input (functions 03h,
// 05h, 06h and 0Bh): calls the game's handler for what happened since; a
// handler that is running gets no nested delivery.
void rt_mouse_deliver_events();
void rt_call_mouse_handler(std::uint32_t events, std::uint32_t buttons);

// Host milliseconds of the game's last read of the motion counters, none while
// the game has not read them; the event pump keeps the host mouse relative
// while that read is recent.
std::optional<std::uint64_t> mouse_motion_read_time();

// Puts the driver back as it starts (machine reset).
void reset_mouse_driver();
