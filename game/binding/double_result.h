// Doubles handed back in edx:eax, the low half in eax, as the world module's
// own routines return theirs: the body returns the low half as its eax
// result and leaves the high half in edx.
#pragma once

#include <bit>
#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"

inline std::uint32_t edx_eax_result(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  g_cpu.edx = static_cast<std::uint32_t>(bits >> 32);
  return static_cast<std::uint32_t>(bits);
}

// The double that a game function left in edx:eax.
inline double edx_eax_double() {
  return std::bit_cast<double>(std::uint64_t{g_cpu.edx} << 32 | g_cpu.eax);
}

// Calls a game function that returns a double in edx:eax.
template <GameFn Callee, typename... Args>
double game_call_edx_eax_double(Args... args) {
  game_call<Callee>(args...);
  return edx_eax_double();
}
