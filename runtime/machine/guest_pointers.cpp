/*
 * Resolves segment arguments by paragraph arithmetic or by protected-mode rules, as
 * g_real_mode.active says at the time of the call.
 */
#include "runtime/machine/guest_pointers.h"

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"

RealModeContext g_real_mode;

std::uint32_t rt_es_linear(std::uint32_t offset) {
  // ES 0xA000 with offset 0x12345 gives 0xA0000 + 0x2345 = 0xA2345.
  if (g_real_mode.active) return std::uint32_t{g_real_mode.es} * 16 + (offset & 0xFFFF);
  return g_cpu.es_base + offset;
}

std::uint32_t rt_ds_linear(std::uint32_t offset) {
  if (g_real_mode.active) return std::uint32_t{g_real_mode.ds} * 16 + (offset & 0xFFFF);
  return offset;
}

void rt_set_es(std::uint16_t value) {
  if (g_real_mode.active) {
    g_real_mode.es = value;
  } else {
    rt_load_segment(SegmentRegister::es, value);
  }
}
