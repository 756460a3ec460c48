// Drains the host's window, keyboard and mouse events into the machine, and
// plays the scripted test input of MX_CLICK, MX_KEYS and MX_MOUSE.
#pragma once

#include <cstdint>
#include <optional>

// Does its work at most once per host millisecond.
void rt_pump_events();

// Sleeps until an event comes to the window or `timeout_ms` milliseconds
// pass; the event stays for the next pump.
void rt_wait_for_events(std::uint32_t timeout_ms);

// Forgets the last pump time and the scripted input played so far, which is
// read again from the environment at the next pump (machine reset).
void reset_event_pump();

// The host's mouse mode as the pump reads and switches it: SDL's relative
// mode and the window's focus, unless a test puts its own in their place.
struct HostMouseMode {
  int (*window_has_focus)();
  bool (*relative)();
  void (*set_relative)(bool on);
};
HostMouseMode& host_mouse_mode();
HostMouseMode sdl_mouse_mode();

// Whether the game's last read of the mouse motion counters, at host
// millisecond `last_motion_read` (none: never read), is recent enough at `now`
// to keep the host mouse relative (less than 400 ms ago).
bool motion_read_is_recent(std::uint64_t now, std::optional<std::uint64_t> last_motion_read);
