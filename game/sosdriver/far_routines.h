// The library's far calls: a callback is a selector and an offset, and the
// routine it names returns with a far return.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/descriptors.h"

// Far-calls the routine at selector:offset through the guest-to-host map:
// the library's code selector and the caller's address go on the stack, and
// the routine's far return takes both off again.
inline void far_call_sos_routine(std::uint16_t selector, std::uint32_t offset) {
  g_cpu.esp -= 4;
  wr32(g_cpu.esp, kSosCodeSelector);
  game_call_address(rt_selector_base(selector) + offset);
}
