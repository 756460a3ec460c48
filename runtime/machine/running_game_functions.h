// The chain of game functions being run: each adapter links its frame in for
// the lifetime of its body, so the innermost running function is at the head
// and every frame names the one it runs inside.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

struct GameFunctionFrame {
  GameFn self;
  // The guest entry address of `self`, which calls from the body push as
  // their return address: kept here so that a call finds it with one load
  // from the frame rather than through the registry.
  std::uint32_t entry_address;
  std::uint32_t expected_return;
  bool left_by_jump;
  GameFunctionFrame* outer;
};

extern GameFunctionFrame* g_current_game_function;

// The return address a call from the running code pushes: the running game
// function's entry address, or 0 when the runtime itself calls.
inline std::uint32_t current_caller_address() {
  const GameFunctionFrame* running = g_current_game_function;
  return running == nullptr ? 0 : running->entry_address;
}
