/*
 * Pairs pushes and pops on the guest stack so a switch routine's caller gets its four registers
 * back; both calls need the same `locals`, or the pops read the wrong words.
 */
#include "game/spans/switch_frame.h"

#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

void push(std::uint32_t value) {
  g_cpu.esp -= 4;
  wr32(g_cpu.esp, value);
}

std::uint32_t pop() {
  const std::uint32_t value = rd32(g_cpu.esp);
  g_cpu.esp += 4;
  return value;
}

}  // namespace

void enter_switch_frame(std::uint32_t locals) {
  push(g_cpu.ebx);
  push(g_cpu.esi);
  push(g_cpu.edi);
  push(g_cpu.ebp);
  g_cpu.esp -= locals;
}

void leave_switch_frame(std::uint32_t locals) {
  g_cpu.esp += locals;
  g_cpu.ebp = pop();
  g_cpu.edi = pop();
  g_cpu.esi = pop();
  g_cpu.ebx = pop();
}

// Overwrites ebx or ebp, so it has to follow `enter_switch_frame`, which saves the caller's
// values; `edge_record` leaves both registers alone.
void load_depth_step(DepthStepSource register_for_it) {
  const EdgeRecord edge{SpanState::edge_record.get()};
  const auto step = static_cast<std::uint32_t>(edge.depth_step_x().get());
  switch (register_for_it) {
    case DepthStepSource::ebx: g_cpu.ebx = step; break;
    case DepthStepSource::ebp: g_cpu.ebp = step; break;
    case DepthStepSource::edge_record: break;
  }
}
