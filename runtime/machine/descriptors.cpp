/*
 * Keeps the descriptor table and real-mode vectors that the game sees, and the bases that go with
 * its segment registers. A selector picks a table entry, and loading it copies that entry's base
 * into g_cpu. Because the base is a copy, a later change to the entry has to be carried to the
 * registers as well. Descriptors can also be turned into the processor's 8-byte form and back,
 * with some loss for large limits.
 */
#include "runtime/machine/descriptors.h"

#include "runtime/machine/guest_heap.h"
#include "runtime/machine/log.h"

std::array<SegmentDescriptor, kDescriptorCount> g_descriptors{};
std::array<std::uint32_t, 256> g_real_mode_vectors{};
std::uint32_t g_dos_memory_pointer = kDosMemoryStart;
std::uint32_t g_dpmi_heap_top = kDpmiHeapStart;

namespace {

unsigned g_logged_segment_loads = 0;
constexpr unsigned kSegmentLoadLogLimit = 10;

// Base 0 with the highest limit covers the whole 4 GB address space.
constexpr SegmentDescriptor kFlat{0, 0xFFFFFFFF, true};

// Entries below this index belong to the extender; programs get the rest.
constexpr std::size_t kFirstProgramDescriptor = 16;

// Limits from here on are kept in pages in a descriptor image.
constexpr std::uint32_t kByteGranularLimitEnd = 0x100000;
constexpr std::uint8_t kDataSegmentAccess = 0xF2;  // present, privilege 3, writable
constexpr std::uint8_t kThirtyTwoBit = 0x40;
constexpr std::uint8_t kPageGranular = 0x80;

// Real-mode vectors that a program checks to find the DOS, multiplex and
// mouse drivers installed; every other vector points at an IRET in the BIOS.
constexpr std::uint32_t kBiosIretVector = 0xF000FF53;
// The high word is the segment and the low word the offset: this is 0FD0:0500, linear address
// 0x10200.
constexpr std::uint32_t kDosVector = 0x0FD00500;
constexpr std::uint32_t kMultiplexVector = 0x0FD00600;
constexpr std::uint32_t kMouseVector = 0x0FE00100;

}  // namespace

void reset_descriptors_and_memory() {
  g_descriptors.fill(SegmentDescriptor{});
  for (unsigned index : {2u, 3u, 6u, 7u}) g_descriptors[index] = kFlat;  // 0x10 0x18 0x30 0x38
  descriptor_of(kPspSelector) = {0x1000, 0xFF, true};
  descriptor_of(kEnvironmentSelector) = {0x1200, 0xFFF, true};

  g_dos_memory_pointer = kDosMemoryStart;
  g_dpmi_heap_top = kDpmiHeapStart;
  reset_guest_heap();

  // The fill comes first, as it would otherwise overwrite the three driver vectors.
  g_real_mode_vectors.fill(kBiosIretVector);
  g_real_mode_vectors[0x21] = kDosVector;
  g_real_mode_vectors[0x2F] = kMultiplexVector;
  g_real_mode_vectors[0x33] = kMouseVector;
}

SegmentDescriptor& descriptor_of(std::uint16_t selector) {
  // The low three bits of a selector are its privilege level and table bit, not part of the index,
  // so 0x10 and 0x13 name the same entry.
  return g_descriptors[(selector >> 3) & 0x1FFF];
}

std::uint16_t allocate_descriptor(std::uint32_t base, std::uint32_t limit) {
  for (std::size_t index = kFirstProgramDescriptor; index < kDescriptorCount; ++index) {
    // The first free entry is taken, so the search relies on `present` being set for each one in
    // use.
    if (g_descriptors[index].present) continue;
    g_descriptors[index] = {base, limit, true};
    // Adding 7 marks the selector as local-table, privilege 3: entry 16 becomes 0x87.
    return static_cast<std::uint16_t>(index * 8 + 7);
  }
  rt_fatal("out of selectors");
}

void set_descriptor_base(std::uint16_t selector, std::uint32_t base) {
  SegmentDescriptor& descriptor = descriptor_of(selector);
  descriptor.base = base;
  descriptor.present = true;
  // Registers that already hold the selector would go on using the old base until their next load,
  // so they are updated here.
  for (auto reg : {SegmentRegister::es, SegmentRegister::cs, SegmentRegister::ss,
                   SegmentRegister::ds, SegmentRegister::fs, SegmentRegister::gs}) {
    if (segment_selector(g_cpu, reg) == selector) segment_base(g_cpu, reg) = base;
  }
}

DescriptorImage descriptor_image(const SegmentDescriptor& descriptor) {
  const bool page_granular = descriptor.limit >= kByteGranularLimitEnd;
  // The image has just 20 bits for the limit, so from 0x100000 on it counts 4096-byte pages:
  // 0xFFFFFFFF is stored as 0xFFFFF.
  const std::uint32_t limit = page_granular ? descriptor.limit / 4096 : descriptor.limit;
  const std::uint32_t base = descriptor.base;
  const auto byte = [](std::uint32_t value, unsigned shift) {
    return static_cast<std::uint8_t>(value >> shift);
  };
  const std::uint8_t flags = page_granular ? kThirtyTwoBit | kPageGranular : kThirtyTwoBit;
  // The processor's layout splits both values: limit bits 16 to 19 share a byte with the flags,
  // and the top base byte comes last.
  return {byte(limit, 0), byte(limit, 8),  byte(base, 0),
          byte(base, 8),  byte(base, 16),  kDataSegmentAccess,
          static_cast<std::uint8_t>(flags | (byte(limit, 16) & 0x0F)), byte(base, 24)};
}

SegmentDescriptor descriptor_from_image(const DescriptorImage& image) {
  // The last byte is widened before its shift, because as a signed int a value of 0x80 or more
  // would not fit.
  const std::uint32_t base = image[2] | image[3] << 8 | image[4] << 16 |
                             std::uint32_t{image[7]} << 24;
  const std::uint32_t limit = image[0] | image[1] << 8 | (image[6] & 0x0Fu) << 16;
  const bool page_granular = (image[6] & kPageGranular) != 0;
  // A page limit includes its whole last page, so the low 12 bits come back as ones: 0x100000 is
  // stored as 0x100 and returns as 0x100FFF. The access byte is not read, and the result always
  // counts as present.
  return {base, page_granular ? limit * 4096 + 4095 : limit, true};
}

void rt_load_segment(SegmentRegister reg, std::uint16_t selector) {
  const std::uint32_t base = descriptor_of(selector).base;
  // Selector and base change together, so that later reads of g_cpu find a matching pair.
  segment_selector(g_cpu, reg) = selector;
  segment_base(g_cpu, reg) = base;
  const bool data_register = reg == SegmentRegister::es || reg == SegmentRegister::ds;
  // Only the first ten loads of ES or DS with a nonzero base are logged, and the count is not
  // cleared by a reset.
  if (base != 0 && data_register && g_logged_segment_loads < kSegmentLoadLogLimit) {
    ++g_logged_segment_loads;
    rt_log_printf("seg: %s = %04x base %08x\n", reg == SegmentRegister::es ? "es" : "ds",
                  selector, base);
    rt_log_backtrace("seg");
  }
}

std::uint32_t rt_selector_base(std::uint16_t selector) { return descriptor_of(selector).base; }

std::uint32_t rt_segment_limit(std::uint16_t selector) {
  const SegmentDescriptor& d = descriptor_of(selector);
  // An entry that is not present reports the full 4 GB limit, not 0.
  return d.present ? d.limit : 0xFFFFFFFF;
}
