// The runtime's replacements of the game's named entry points.
//
// The guest-to-host map binds a replacement where the game's own function
// starts, so every caller reaches the replacement first. A replacement does
// its own work and continues into the game's own function, found by name in
// the hook table, with the guest stack, the registers and a pending expected
// return address as it found them: it neither pops nor checks the return
// address, which the game's function takes and removes as if it had been
// called directly.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

namespace game_protocol {

template <void (*Body)()>
GameCallResult run_named_entry_replacement(GameFn self, std::uint32_t esp) {
  take_stack(esp);
  GameFunctionFrame frame =
      frame_for(self, g_pending_return != 0 ? g_pending_return : rd32(esp));
  RunningFunction running(frame);
  Body();
  return result_on_record();
}

}  // namespace game_protocol

// The replacement's own work, a body without arguments, bound at `self`. It
// runs as a game function of its own in backtraces, and calls
// continue_into_game_function where the game's function is to run.
template <void (*Body)()>
inline constexpr GameFunctionAdapter named_entry_replacement =
    game_protocol::adapter_of<&game_protocol::run_named_entry_replacement<Body>>;

// The guest return address of the call that reached the replacement, until
// the game's own function has run.
inline std::uint32_t replacement_return_address() { return rd32(g_cpu.esp); }

// Argument `n` (from 1) of that call, a 32-bit word on the guest stack.
inline std::uint32_t replacement_argument(std::uint32_t n) { return rd32(g_cpu.esp + 4 * n); }

// Runs the game's own function behind the named entry point `name` (through
// the function table, so that a test's fake runs in its place). A name that
// the hook table does not hold is fatal.
void continue_into_game_function(const char* name);

// rt_call_guest from inside a replacement: the pending expected return address
// belongs to the game's function that the replacement continues into, so it is
// set aside for the nested call and put back afterwards.
void call_guest_from_replacement(std::uint32_t guest_address);
