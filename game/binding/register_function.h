// The call protocol of routines that take and give their values in
// registers (inner loops, driver slots, per-block routines): the body runs on
// the CPU record itself and reads nothing from the guest stack; the return
// address is checked as for any game function. A body that keeps registers
// keeps a KeptRegisters for its run.
#pragma once

#include "game/binding/game_function.h"

namespace game_protocol {

// The register entry of `Body`, which runs on `g_cpu`.
template <void (*Body)(GuestCpuState&)>
GameCallResult run_register_function(GameFn self, std::uint32_t esp) {
  take_stack(esp);
  GameFunctionFrame frame = frame_for(self, take_expected_return(esp));
  RunningFunction running(frame);
  Body(g_cpu);
  if (frame.left_by_jump) return result_on_record();
  return finish_return<ReturnFrame::near_call>(frame, g_cpu.eax);
}

}  // namespace game_protocol

// The adapter: `&register_function<Body>` is the game function running `Body`
// on `g_cpu`.
template <void (*Body)(GuestCpuState&)>
inline constexpr GameFunctionAdapter register_function =
    game_protocol::adapter_of<&game_protocol::run_register_function<Body>>;
