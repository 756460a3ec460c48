/*
 * Carries register values between guest memory blocks and the emulated CPU around a software
 * interrupt. The order is fixed: save the caller's registers, load the blocks, raise, store the
 * results, and only then restore. Separately, one noted data selector is held for reloading DS and
 * ES, and has to be noted before it is of use.
 */
#include "game/crt/interrupt_calls.h"

#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr std::uint32_t kCarry = 24;
constexpr std::array kBlockOrder = {SegmentRegister::es, SegmentRegister::cs,
                                    SegmentRegister::ss, SegmentRegister::ds,
                                    SegmentRegister::fs, SegmentRegister::gs};
// CS and SS are left out, so the raise neither loads them nor writes their slots in the segment
// block.
constexpr std::array kLoadedSegments = {SegmentRegister::es, SegmentRegister::fs,
                                        SegmentRegister::gs, SegmentRegister::ds};

// Until a selector is noted, a restore loads the null selector.
std::uint16_t g_data_selector = 0;

// The segment block keeps the segment registers in their x86 order.
std::uint32_t block_slot(std::uint32_t segments, SegmentRegister reg) {
  // Each selector takes 2 bytes: DS is register 3 and lies at +6.
  return segments + 2 * static_cast<std::uint32_t>(reg);
}

// Entry i belongs to offset 4 * i of a register block, so this order must match the block's
// layout.
std::array<std::uint32_t*, 6> block_registers() {
  return {&g_cpu.eax, &g_cpu.ebx, &g_cpu.ecx, &g_cpu.edx, &g_cpu.esi, &g_cpu.edi};
}

}  // namespace

std::uint32_t raise_with_register_blocks(std::uint32_t number, std::uint32_t in,
                                         std::uint32_t out, std::uint32_t segments,
                                         void (*raise)(std::uint32_t number)) {
  std::array<std::uint16_t, kLoadedSegments.size()> kept_segments{};
  for (std::size_t i = 0; i < kLoadedSegments.size(); ++i)
    kept_segments[i] = segment_selector(g_cpu, kLoadedSegments[i]);
  // EBP has no place in the block but is saved too, since the interrupt may change it.
  const std::array kept = {g_cpu.ebx, g_cpu.esi, g_cpu.edi, g_cpu.ebp};

  for (const SegmentRegister reg : kLoadedSegments)
    rt_load_segment(reg, rd16(block_slot(segments, reg)));
  const auto registers = block_registers();
  std::array<std::uint32_t, registers.size()> values{};  // `in` may be `out`
  for (std::uint32_t i = 0; i < values.size(); ++i) values[i] = rd32(in + 4 * i);
  for (std::uint32_t i = 0; i < values.size(); ++i) *registers[i] = values[i];
  // An interrupt that leaves the carry alone thus reports 0; the carry word of `in` is not read.
  g_cpu.CF = 0;
  raise(number);

  // Storing comes before the restore below, which would otherwise put the caller's values in the
  // blocks.
  for (std::uint32_t i = 0; i < registers.size(); ++i) wr32(out + 4 * i, *registers[i]);
  wr32(out + kCarry, g_cpu.CF);
  for (const SegmentRegister reg : kLoadedSegments)
    wr16(block_slot(segments, reg), segment_selector(g_cpu, reg));

  for (std::size_t i = 0; i < kLoadedSegments.size(); ++i)
    rt_load_segment(kLoadedSegments[i], kept_segments[i]);
  g_cpu.ebx = kept[0];
  g_cpu.esi = kept[1];
  g_cpu.edi = kept[2];
  g_cpu.ebp = kept[3];
  return g_cpu.eax;
}

std::uint32_t crt_int386x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                          std::uint32_t segments) {
  // Without captures the lambda converts to the plain function pointer that `raise` is.
  return raise_with_register_blocks(number, in, out, segments, [](std::uint32_t n) {
    rt_software_interrupt(n, current_caller_address());
  });
}

void store_segment_block(std::uint32_t segments) {
  for (const SegmentRegister reg : kBlockOrder)
    wr16(block_slot(segments, reg), segment_selector(g_cpu, reg));
}

void crt_segread(std::uint32_t segments) { store_segment_block(segments); }

void crt_note_data_selector(std::uint16_t selector) { g_data_selector = selector; }

void crt_restore_data_segment() {
  rt_load_segment(SegmentRegister::ds, g_data_selector);
  rt_load_segment(SegmentRegister::es, g_data_selector);
}
