#include "runtime/machine/host_window.h"

#include "runtime/machine/log.h"

HostWindow g_host_window{
    [] { rt_fatal("the machine has no host window to take events from"); },
    [] { rt_fatal("the machine has no host window whose events to forget"); },
    [](bool) { rt_fatal("the machine has no host window to present a frame in"); },
    []() -> SDL_Window* { return nullptr; }};
