// The call protocol of routines that take and give their values in
// registers (inner loops, driver slots, per-block routines): the body runs on
// the CPU record itself and reads nothing from the guest stack; the return
// address is checked as for any game function. A body that keeps registers
// keeps a KeptRegisters for its run.
#pragma once

#include "game/binding/game_function.h"

// The adapter: a HostFunction running `Body` on `g_cpu`.
template <void (*Body)(GuestCpuState&)>
void register_function(GameFn self) {
  using namespace game_protocol;
  GameFunctionFrame frame{self, take_expected_return(), false, g_current_game_function};
  RunningFunction running(frame);
  Body(g_cpu);
  if (!frame.left_by_jump) finish_return<ReturnFrame::near_call>(frame);
}
