// The emulated descriptor table, the real-mode vectors and the memory
// pointers of the DOS extender's machine.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine/cpu_state.h"

struct SegmentDescriptor {
  std::uint32_t base;
  std::uint32_t limit;
  bool present;
};

inline constexpr std::size_t kDescriptorCount = 8192;
inline constexpr std::uint32_t kDosMemoryStart = 0x10000;
inline constexpr std::uint32_t kDpmiHeapStart = 0x4000000;

extern std::array<SegmentDescriptor, kDescriptorCount> g_descriptors;
extern std::array<std::uint32_t, 256> g_real_mode_vectors;  // segment:offset
extern std::uint32_t g_dos_memory_pointer;  // next free byte of DOS memory
extern std::uint32_t g_dpmi_heap_top;

// The descriptors, vectors and memory pointers as the extender starts them.
void reset_descriptors_and_memory();

SegmentDescriptor& descriptor_of(std::uint16_t selector);

// A game function loads a segment register.
void rt_load_segment(SegmentRegister reg, std::uint16_t selector);
std::uint32_t rt_selector_base(std::uint16_t selector);
std::uint32_t rt_segment_limit(std::uint16_t selector);
