/*
 * Carries the rarer transfers of control: a computed jump, a call into an interrupt handler, a
 * return to an unexpected address and a far return. The last two read esp and eax back from g_cpu
 * once the runtime is done.
 */
#include "game/binding/game_function.h"

#include "runtime/machine/log.h"

void leave_by_jump(std::uint32_t target) {
  GameFunctionFrame* frame = g_current_game_function;
  if (frame == nullptr) rt_fatal("jump to %08x outside any game function", target);
  // Set before the jump, because the entered function takes and clears this instead of reading its
  // expected return from the stack.
  g_pending_return = frame->expected_return;
  // Makes run_game_function skip its own return, since the target returns for both.
  frame->left_by_jump = true;
  rt_jump_indirect(target, frame->entry_address);
}

void call_interrupt_handler(std::uint32_t handler) {
  const std::uint32_t caller = current_caller_address();
  const std::uint32_t flags = guest_flags_image(g_cpu);
  // From esp 0x1000 the frame starts at 0xFF4: caller there, cs at 0xFF8, flags at 0xFFC, the
  // order in which IRET pops them.
  g_cpu.esp -= game_protocol::return_frame_bytes(ReturnFrame::interrupt);
  wr32(g_cpu.esp + 8, flags);
  wr32(g_cpu.esp + 4, g_cpu.cs);
  wr32(g_cpu.esp, caller);
  rt_return_indirect(handler, caller);
}

namespace game_protocol {

GameCallResult continue_at_popped_return(const GameFunctionFrame& frame, std::uint32_t popped,
                                         std::uint32_t esp) {
  // The return address comes off first, so the code at the popped address starts with the stack
  // that a near return leaves.
  g_cpu.esp = esp + 4;
  rt_jump_indirect(popped, frame.entry_address);
  return result_on_record();
}

GameCallResult finish_far_return(ReturnFrame kind) {
  // A magic address leaves its frame to the runtime, which takes it off once.
  const std::uint32_t popped = rd32(g_cpu.esp);
  if (is_magic_address(popped))
    rt_return_to_magic(popped);
  else
    g_cpu.esp += return_frame_bytes(kind);
  return result_on_record();
}

}  // namespace game_protocol
