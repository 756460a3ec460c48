/*
 * Holds the one guest CPU record and the helpers that reset it, restore it, pack its flags and
 * find a segment register's fields. Flags are kept as separate words of 0 or 1 and joined only
 * when an image is asked for.
 */
#include "runtime/machine/cpu_state.h"

GuestCpuState g_cpu{};
std::uint32_t g_pending_return = 0;
std::atomic<std::uint32_t> g_poll_flag{0};

namespace {

constexpr std::array<std::uint8_t, 256> make_parity_table() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned bits = 0;
    for (unsigned v = i; v != 0; v >>= 1) bits += v & 1;
    // 3 has two set bits and gives 1; 7 has three and gives 0.
    table[i] = (bits % 2 == 0) ? 1 : 0;
  }
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256> kParityTable = make_parity_table();

std::uint32_t guest_flags_image(const GuestCpuState& cpu) {
  // 0x202 adds bit 1, which is fixed at 1 on x86, and the interrupt flag, so interrupts always
  // show as enabled. With just CF and ZF set the image is 0x243.
  return cpu.CF | cpu.PF << 2 | cpu.AF << 4 | cpu.ZF << 6 | cpu.SF << 7 | cpu.DF << 10 |
         cpu.OF << 11 | 0x202;
}

void reset_cpu_state(GuestCpuState& cpu) {
  cpu = GuestCpuState{};
  cpu.control_word = kX87ControlWordAtReset;
}

void restore_cpu_state_keeping_x87(const GuestCpuState& saved) {
  GuestCpuState restored = saved;
  // These four fields are the whole x87 state; everything else comes from the saved record.
  restored.st = g_cpu.st;
  restored.top = g_cpu.top;
  restored.status_word = g_cpu.status_word;
  restored.control_word = g_cpu.control_word;
  g_cpu = restored;
}

std::uint16_t& segment_selector(GuestCpuState& cpu, SegmentRegister reg) {
  switch (reg) {
    case SegmentRegister::es: return cpu.es;
    case SegmentRegister::cs: return cpu.cs;
    case SegmentRegister::ss: return cpu.ss;
    case SegmentRegister::ds: return cpu.ds;
    case SegmentRegister::fs: return cpu.fs;
    // Leaving the switch here gives every path a reference to return.
    case SegmentRegister::gs: break;
  }
  return cpu.gs;
}

std::uint32_t& segment_base(GuestCpuState& cpu, SegmentRegister reg) {
  switch (reg) {
    case SegmentRegister::es: return cpu.es_base;
    case SegmentRegister::cs: return cpu.cs_base;
    case SegmentRegister::ss: return cpu.ss_base;
    case SegmentRegister::ds: return cpu.ds_base;
    case SegmentRegister::fs: return cpu.fs_base;
    case SegmentRegister::gs: break;
  }
  return cpu.gs_base;
}
