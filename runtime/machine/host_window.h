// The host's window as the machine reaches it: the host drains the window's
// events into the machine (the keys, the pointer and its buttons) and shows
// the frame. The host installs its own (install_host_services); until it
// does, a pump, a present or a reset of the events ends the program with a
// fatal error, and there is no window.
#pragma once

struct SDL_Window;

struct HostWindow {
  // Drains the window's events; does its work at most once per host
  // millisecond.
  void (*pump_events)();
  // Forgets what the pump remembers, and the scripted input played so far
  // (machine reset).
  void (*reset_events)();
  // Shows the frame, unless forced no sooner than 15 ms after the previous
  // present ended.
  void (*present_frame)(bool force);
  // The window, or null while there is none.
  SDL_Window* (*window)();
};

extern HostWindow g_host_window;
