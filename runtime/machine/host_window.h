// The host's window as the machine reaches it: the host drains the window's
// events into the machine (the keys, the pointer and its buttons) and shows
// the frame. The host installs its own (install_host_services); until it
// does, a pump, a present or a reset of the events ends the program with a
// fatal error, and there is no window.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

struct HostWindow {
  // Drains the window's events; does its work at most once per host
  // millisecond.
  void (*pump_events)();
  // Forgets what the pump remembers, and the scripted input played so far
  // (machine reset).
  void (*reset_events)();
  // Shows the frame, unless forced no sooner than 15 ms after the previous
  // present that drew started, nor sooner after it ended than it took.
  void (*present_frame)(bool force);
  // The host millisecond by which a changed frame is due to be shown; none
  // while the window shows the frame as it stands.
  std::optional<std::uint64_t> (*present_due_ms)();
  // Sleeps until an event comes to the window or `timeout_ms` pass.
  void (*wait_for_events)(std::uint32_t timeout_ms);
  // The window, or null while there is none.
  SDL_Window* (*window)();
};

extern HostWindow g_host_window;
