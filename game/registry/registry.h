// The registry of game functions and the tables generated from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/registry/game_functions.h"

// Guest entry address and name of one game function (indexed by GameFn).
struct GameFunctionInfo {
  std::uint32_t guest_address;
  const char* name;
};

// One binding of the guest-to-host map: a guest entry address and the game
// function (or runtime replacement) that runs there.
struct GuestMapEntry {
  std::uint32_t guest_address;
  GameFn function;
};

// One named entry point: the game's own function behind it. The table ends
// with an entry whose name is null.
struct HookEntry {
  std::uint32_t guest_address;
  GameFn function;
  const char* name;
};

extern const GameFunctionInfo kGameFunctions[kGameFunctionCount];
extern const GuestMapEntry kGuestMap[];  // sorted by guest address
extern const std::size_t kGuestMapCount;
extern const HookEntry kHookTable[];

inline const GameFunctionInfo& game_function_info(GameFn fn) {
  return kGameFunctions[static_cast<std::size_t>(fn)];
}

inline std::uint32_t guest_address_of(GameFn fn) { return game_function_info(fn).guest_address; }
