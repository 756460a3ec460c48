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

// The extender's own selectors: flat code and flat data over the whole guest
// space, the program segment prefix and the environment.
inline constexpr std::uint16_t kFlatCodeSelector = 0x10;
inline constexpr std::uint16_t kFlatDataSelector = 0x18;
inline constexpr std::uint16_t kPspSelector = 0x24;
inline constexpr std::uint16_t kEnvironmentSelector = 0x2C;

extern std::array<SegmentDescriptor, kDescriptorCount> g_descriptors;
extern std::array<std::uint32_t, 256> g_real_mode_vectors;  // segment:offset
extern std::uint32_t g_dos_memory_pointer;  // next free byte of DOS memory
extern std::uint32_t g_dpmi_heap_top;

// The descriptors, vectors, memory pointers and the guest heap as the
// extender starts them.
void reset_descriptors_and_memory();

SegmentDescriptor& descriptor_of(std::uint16_t selector);

// Takes the first entry that is not present, from index 16 on, for a new
// descriptor and gives its selector. Running out of entries is fatal.
std::uint16_t allocate_descriptor(std::uint32_t base, std::uint32_t limit);

// Gives the selector's entry a new base and marks it present; every segment
// register that holds the selector takes the new base at once.
void set_descriptor_base(std::uint16_t selector, std::uint32_t base);

// The 8-byte form of a descriptor in a processor's table: a present,
// writable data segment of privilege 3, byte granular below 1 MB and page
// granular from there on.
using DescriptorImage = std::array<std::uint8_t, 8>;
DescriptorImage descriptor_image(const SegmentDescriptor& descriptor);
// Base and limit of an image; of the access byte and the flags only the
// granularity bit is read.
SegmentDescriptor descriptor_from_image(const DescriptorImage& image);

// A game function loads a segment register.
void rt_load_segment(SegmentRegister reg, std::uint16_t selector);
std::uint32_t rt_selector_base(std::uint16_t selector);
std::uint32_t rt_segment_limit(std::uint16_t selector);
