// Fakes of the shell services that game functions call when something goes
// wrong: `debug_printf` and `fatal_error` record their calls (the fatal error
// then leaves the guest program the way the real one does, by throwing
// GuestProgramExit, unless told to return).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/machine/function_table.h"

struct FatalCall {
  std::uint32_t code, message, extra;
  friend bool operator==(const FatalCall&, const FatalCall&) = default;
};

struct ShellServiceFakes {
  bool fatal_returns = false;
  // Each debug print: the format, then as many words as it has conversions.
  std::vector<std::vector<std::uint32_t>> prints;
  // The format of each debug print as it read when printed: a format that
  // game code laid out on the guest stack is gone after the call.
  std::vector<std::string> print_formats;
  std::vector<FatalCall> fatals;
  // The message of each fatal error as it read when the game ended: one built
  // on the guest stack is gone once the stack is used again.
  std::vector<std::string> fatal_messages;
};

extern ShellServiceFakes g_service_fakes;

// The two fakes, to install with ScopedGameFunction; installing them does
// not clear g_service_fakes.
std::span<const GameBinding> shell_service_fake_bindings();
