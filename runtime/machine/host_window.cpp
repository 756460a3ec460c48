/*
 * Gives the machine a default host window whose operations stop with a fatal error that names what
 * was asked for, except the last, which returns null.
 */
#include "runtime/machine/host_window.h"

#include "runtime/machine/log.h"

HostWindow g_host_window{
    [] { rt_fatal("the machine has no host window to take events from"); },
    [] { rt_fatal("the machine has no host window whose events to forget"); },
    [](bool) { rt_fatal("the machine has no host window to present a frame in"); },
    []() -> std::optional<std::uint64_t> {
      // Nothing is returned after this call, so it relies on rt_fatal not coming back.
      rt_fatal("the machine has no host window whose frame could be due");
    },
    [](std::uint32_t) { rt_fatal("the machine has no host window to wait for events of"); },
    []() -> SDL_Window* { return nullptr; }};
