/*
 * Feeds SDL events to the machine: keys become scan codes and key words, and motion and buttons
 * become mouse state. rt_pump_events drives it all. It plays scripted input, then sends each
 * queued event through on_event, where the menu strip gets the first say, and finally settles the
 * mouse mode, the shown pointer and the strip. Two file-level optionals, the last pump time and
 * the last pointer position, carry over between pumps until reset_event_pump clears them.
 */
#include "runtime/host/event_pump.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/key_map.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/machine/scripted_input.h"
#include "runtime/machine/video_mode.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr std::uint64_t kRelativeMouseHoldMs = 400;

// The host millisecond of the last pump; none before the first.
std::optional<std::uint64_t> g_last_pump_ms;
// Where the host pointer was last seen, in window pixels.
std::optional<SDL_Point> g_pointer_in_window;

// The host mouse is relative while the game reads the motion counters, the
// window has the focus and is shown, and no menu of the strip is open (the
// pointer is the user's then).
void update_relative_mouse(std::uint64_t now) {
  const HostMouseMode& mode = host_mouse_mode();
  const bool wanted = !env_is_set("MX_HIDDEN") && mode.window_has_focus() != 0 &&
                      !menu_strip_menu_open() &&
                      motion_read_is_recent(now, mouse_motion_read_time());
  // Switches only on a difference, because this runs on each working pump. The current mode is
  // asked for rather than remembered here, so a change made elsewhere is corrected by the next
  // pump.
  if (wanted != mode.relative()) mode.set_relative(wanted);
}

bool is_fullscreen_switch(const SDL_KeyboardEvent& key) {
  return key.type == SDL_KEYDOWN && key.keysym.scancode == SDL_SCANCODE_RETURN &&
         (key.keysym.mod & KMOD_ALT) != 0;
}

// A press delivers a scan code and a key word, a release only the scan code with the break bit
// set. Repeats of a held key pass through like first presses. Keys without a map entry are dropped
// and request no poll.
void on_key(const SDL_KeyboardEvent& key) {
  if (is_fullscreen_switch(key)) {
    // A held Alt+Enter repeats; only the press switches.
    if (key.repeat == 0) rt_set_fullscreen(g_host_options.fullscreen == 0);
    // Repeats end here too, so a held Alt+Enter presses nothing in the game.
    return;
  }
  const KeyMapEntry* entry = find_key_map_entry(key.keysym.scancode);
  if (entry == nullptr) return;
  if (key.type == SDL_KEYDOWN) {
    push_keyboard_scan_code(entry->make_code);
    const bool shifted = (key.keysym.mod & KMOD_SHIFT) != 0;
    // The make code is the high byte and the character the low one: make code 0x1E with character
    // 0x61 gives 0x1E61. Only Shift chooses between the two characters.
    rt_push_key(static_cast<std::uint16_t>(entry->make_code << 8 |
                                           (shifted ? entry->shifted : entry->character)));
  } else {
    push_keyboard_scan_code(static_cast<std::uint8_t>(entry->make_code | kBreakCodeBit));
  }
  request_poll();
}

// The cursor follows the host pointer inside the frame.
void on_mouse_motion(const SDL_MouseMotionEvent& motion) {
  int x = 0;
  int y = 0;
  rt_window_to_game_coords(motion.x, motion.y, x, y);
  // A pointer outside the frame is held at its edge: with a width of 320, x = 350 becomes 319. A
  // width or height of 0 sets no upper limit, which would otherwise be -1.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (g_video.width != 0) x = std::min(x, g_video.width - 1);
  if (g_video.height != 0) y = std::min(y, g_video.height - 1);
  g_host_pointer.x = x;
  g_host_pointer.y = y;
  // The relative motion is passed on unclamped, so movement still counts while the pointer is held
  // at an edge.
  rt_mouse_motion(motion.xrel, motion.yrel);
}

std::uint32_t button_bit(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return kLeftButton;
    case SDL_BUTTON_RIGHT: return kRightButton;
    case SDL_BUTTON_MIDDLE: return kMiddleButton;
    // Other buttons give an empty mask.
    default: return 0;
  }
}

void on_mouse_button(const SDL_MouseButtonEvent& button) {
  change_host_buttons(button_bit(button.button), button.type == SDL_MOUSEBUTTONDOWN);
}

void on_event(const SDL_Event& event) {
  // Noted before the strip can take the event, so the position stays current over an open menu as
  // well.
  if (event.type == SDL_MOUSEMOTION)
    g_pointer_in_window = SDL_Point{event.motion.x, event.motion.y};
  if (menu_strip_handle_event(event)) return;
  switch (event.type) {
    case SDL_QUIT: return rt_request_program_end_on_close();
    case SDL_KEYDOWN:
    case SDL_KEYUP: return on_key(event.key);
    case SDL_MOUSEMOTION: return on_mouse_motion(event.motion);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return on_mouse_button(event.button);
    case SDL_WINDOWEVENT: return rt_window_needs_drawing();
    default:
      // The menu's event type is known only at run time, so it cannot be a case label.
      if (event.type == menu_command_event_type()) rt_on_menu_command(event.user.code);
  }
}

}  // namespace

// With a last read at 1000 ms, 1399 still counts as recent and 1400 does not. A read stamped later
// than `now` does not count either.
bool motion_read_is_recent(std::uint64_t now, std::optional<std::uint64_t> last_motion_read) {
  return last_motion_read && now >= *last_motion_read &&
         now - *last_motion_read < kRelativeMouseHoldMs;
}

void rt_pump_events() {
  const std::uint64_t now = host_clock().milliseconds();
  // An empty optional equals no time, so the first pump runs even at 0 ms.
  if (g_last_pump_ms == now) return;
  // Set before the work, so a nested call within the same millisecond returns at once.
  g_last_pump_ms = now;

  play_scripted_input(now);
  bool had_events = false;
  for (SDL_Event event; SDL_PollEvent(&event) != 0; had_events = true) on_event(event);
  if (had_events) note_host_input();
  // After the events, which may have opened or closed a menu.
  update_relative_mouse(now);
  if (had_events && g_pointer_in_window)
    rt_show_pointer_at(g_pointer_in_window->x, g_pointer_in_window->y);
  // Served on each working pump, with or without events.
  menu_strip_serve(now);
}

void rt_wait_for_events(std::uint32_t timeout_ms) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout_ms));
}

HostMouseMode sdl_mouse_mode() {
  return {&rt_window_has_focus, [] { return SDL_GetRelativeMouseMode() == SDL_TRUE; },
          [](bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }};
}

// The table is returned by reference, so functions assigned to it are used from the next pump on;
// assigning sdl_mouse_mode() brings SDL back.
HostMouseMode& host_mouse_mode() {
  static HostMouseMode mode = sdl_mouse_mode();
  return mode;
}

void reset_event_pump() {
  g_last_pump_ms.reset();
  g_pointer_in_window.reset();
  reset_scripted_input();
}
