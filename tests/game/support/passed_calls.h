// Calls of a game function noted on their way to it: for the object's
// lifetime each call of `Function` is recorded, with the game clock and its
// first argument word, and passed on to what the function table held
// before, so that the function (or a fake beneath) runs as it would.
//
//   const PassedCalls<GameFn::ship_destroy> destructions;
//   ...
//   destructions.calls()[0].argument   // the first ship destroyed
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/records/game_clock.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

struct PassedCall {
  std::uint32_t clock, argument;
};

template <GameFn Function>
class PassedCalls {
 public:
  PassedCalls() : passed_to_(start()), noted_(Function, &note) {}

  const std::vector<PassedCall>& calls() const { return g_calls; }

 private:
  static HostFunction start() {
    g_calls.clear();
    g_next = game_function_entry(Function);
    return g_next;
  }

  // The caller's return address is at esp, its first argument above it.
  static void note(GameFn self) {
    g_calls.push_back({game_clock(), rd32(g_cpu.esp + 4)});
    g_next(self);
  }

  static inline std::vector<PassedCall> g_calls;
  static inline HostFunction g_next = nullptr;
  HostFunction passed_to_;
  ScopedGameFunction noted_;
};
