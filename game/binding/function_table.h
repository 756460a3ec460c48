// The table through which every game function is reached, by direct calls and
// by calls through the guest-to-host map alike. Each entry starts as a stop
// that names the function; binding installs the built functions, and a test
// may put a fake in any entry for its own duration. A fake holds its entry
// through any binding and unbinding made while it lives (the program runner
// binds every built function when it starts the program); what was bound
// meanwhile runs there once the fake goes.
#pragma once

#include <span>

#include "game/binding/registry.h"

// A native game function. It receives its own registry entry, so that one
// body can serve several entries and report where it was entered.
using HostFunction = void (*)(GameFn self);

struct GameBinding {
  GameFn function;
  HostFunction host;
};

// Runs the function that the table holds for `fn`.
void enter_game_function(GameFn fn);

HostFunction game_function_entry(GameFn fn);

// Installs one subsystem's bindings.
void install_game_bindings(std::span<const GameBinding> bindings);

// Puts every entry back to its not-built stop.
void unbind_game_functions();

// Replaces one entry for the lifetime of the object. Of several fakes of one
// entry the newest runs, whatever order the others go in.
class ScopedGameFunction {
 public:
  ScopedGameFunction(GameFn fn, HostFunction fake);
  ~ScopedGameFunction();
  ScopedGameFunction(const ScopedGameFunction&) = delete;
  ScopedGameFunction& operator=(const ScopedGameFunction&) = delete;

  HostFunction replacement() const { return replacement_; }

 private:
  GameFn fn_;
  HostFunction replacement_;
};
