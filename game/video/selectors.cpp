/*
 * Builds and frees protected-mode descriptors and conventional memory by sending requests to the
 * DPMI host. Requests take one of two paths: a Regs32 block on the guest stack passed to
 * video_int386, or the live registers in g_cpu followed by a direct software interrupt. The public
 * functions on the second path hold a KeptRegisters while they run. Two selectors, for the first
 * megabyte and for the BIOS data area, are made on first use and cached in guest memory.
 * Descriptor sets need alloc_selectors before free_selectors, because the first stores the
 * selectors that the second reads.
 */
#include "game/video/selectors.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"

namespace {

// DPMI function numbers, passed in AX. The 32-bit arguments of these functions travel as two
// 16-bit halves, which is why the code below keeps splitting values into high and low words.
constexpr std::uint16_t kAllocateDescriptors = 0x0000;
constexpr std::uint16_t kFreeDescriptor = 0x0001;
constexpr std::uint16_t kSelectorIncrement = 0x0003;
constexpr std::uint16_t kSetSegmentBase = 0x0007;
constexpr std::uint16_t kSetSegmentLimit = 0x0008;
constexpr std::uint16_t kSetAccessRights = 0x0009;
constexpr std::uint16_t kAllocateDosMemory = 0x0100;
constexpr std::uint16_t kFreeDosMemory = 0x0101;
constexpr std::uint16_t kMapPhysicalAddress = 0x0800;

// Only a base strictly above this is mapped; 0x100000 itself is still used as a linear address.
constexpr std::uint32_t kFirstMegabyte = 0x100000;
constexpr std::uint16_t kMappedRights = 0x8092;
constexpr std::uint32_t kPageGranularEntry = 0x8000;
constexpr std::uint32_t kLargestRequest = 0xFFFF;  // paragraphs BX can name

// A DPMI request through video_int386 with a Regs32 on the stack.
Regs32 video_dpmi(const Regs32& request) {
  // One block serves as input and output, so the answer overwrites the request in guest memory
  // while the caller's Regs32 keeps its values.
  const GuestFrame block(Regs32::kBytes);
  request.write(block.address());
  game_call<GameFn::video_int386>(kDpmiCallInterrupt, block.address(), block.address());
  return Regs32::read(block.address());
}

// A DPMI request raised directly with the registers as set; true when the
// carry came back clear.
bool raise_video_dpmi(std::uint16_t function) {
  // Only AX is loaded here; BX, CX and DX must already hold the arguments. After a carry AX holds
  // the DPMI error code, which the two paragraph-level DOS memory functions hand on.
  set_low_word(g_cpu.eax, function);
  rt_software_interrupt(kDpmiCallInterrupt, current_caller_address());
  return g_cpu.CF == 0;
}

// With 12-byte entries and the selector at +10, entry 2 is read from entries + 34.
std::uint16_t entry_selector(std::uint32_t entries, std::uint32_t i) {
  return rd16(entries + DescriptorEntryField::kBytes * i + DescriptorEntryField::selector);
}

// Sets base, limit and access rights of one entry's descriptor; false when
// the host refused one of them.
bool set_entry_descriptor(std::uint32_t entry) {
  using Field = DescriptorEntryField;
  // The selector is kept in a local and put into BX before each of the three requests, so none
  // relies on what the previous call left there.
  const std::uint16_t selector = rd16(entry + Field::selector);
  const std::uint32_t type = rd16(entry + Field::type);
  set_low_word(g_cpu.ebx, selector);
  // The base goes in as CX:DX: 0x00123456 gives CX 0x0012 and DX 0x3456.
  const std::uint32_t base = rd32(entry + Field::base);
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(base >> 16));
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(base));
  if (!raise_video_dpmi(kSetSegmentBase)) return false;

  // A descriptor limit is the last valid offset, not a length: 0x10000 bytes give 0xFFFF. The size
  // must be at least 1 for the subtraction to hold.
  std::uint32_t limit = rd32(entry + Field::size) - 1;
  if ((type & kPageGranularEntry) != 0) limit = (limit >> 12) | 0xFFF;
  set_low_word(g_cpu.ebx, selector);
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(limit >> 16));
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(limit));
  if (!raise_video_dpmi(kSetSegmentLimit)) return false;

  // Present, privilege 3, code or data; the type bits, granularity and
  // default size come from the entry.
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(((type | 0x0090) & 0xC09E) | 0x0F70));
  // For a type of 0x8092 CX is now 0x8FF2: bit 15 and the writable-data bits came from the entry,
  // while present and privilege 3 were forced on.
  set_low_word(g_cpu.ebx, selector);
  return raise_video_dpmi(kSetAccessRights);
}

// Answers are ignored, so one refused descriptor does not keep the rest from being freed. The
// entries keep their old selector values, which must not be used afterwards.
void free_entry_descriptors(std::uint32_t count, std::uint32_t entries) {
  for (std::uint32_t i = 0; i < count; ++i) {
    set_low_word(g_cpu.ebx, entry_selector(entries, i));
    raise_video_dpmi(kFreeDescriptor);
  }
}

}  // namespace

// The request takes the physical address in BX:CX and the size in SI:DI; the linear address comes
// back in BX:CX. Physical 0xE0000000 with size 0x100000 is sent as BX 0xE000, CX 0, SI 0x10, DI 0.
std::uint32_t dpmi_map_physical_linear(std::uint32_t physical, std::uint32_t size) {
  Regs32 request;
  request.eax = kMapPhysicalAddress;
  request.ebx = physical >> 16;
  request.ecx = low_word(physical);
  request.esi = size >> 16;
  request.edi = low_word(size);
  const Regs32 answer = video_dpmi(request);
  if (answer.cflag != 0) return 0;
  return std::uint32_t{low_word(answer.ebx)} << 16 | low_word(answer.ecx);
}

std::uint32_t dpmi_set_base(std::uint32_t selector, std::uint32_t base) {
  Regs32 request;
  request.eax = kSetSegmentBase;
  request.ebx = low_word(selector);
  request.ecx = base >> 16;
  request.edx = low_word(base);
  return video_dpmi(request).cflag != 0 ? 0 : 1;
}

// The limit is passed on unchanged, so callers give the last offset and not the size.
std::uint32_t dpmi_set_limit(std::uint32_t selector, std::uint32_t limit) {
  Regs32 request;
  request.eax = kSetSegmentLimit;
  request.ebx = low_word(selector);
  request.ecx = limit >> 16;
  request.edx = low_word(limit);
  return video_dpmi(request).cflag != 0 ? 0 : 1;
}

// Allocates one descriptor, then gives it a base and a limit. A high base is physical and must
// first be turned into a linear address, since descriptors hold linear bases.
std::uint32_t dpmi_make_selector(std::uint32_t base, std::uint32_t limit) {
  Regs32 request;
  request.eax = kAllocateDescriptors;
  request.ecx = 1;
  const Regs32 allocated = video_dpmi(request);
  if (allocated.cflag != 0) return 0;
  const std::uint32_t selector = low_word(allocated.eax);

  std::uint32_t linear = base;
  if (base > kFirstMegabyte) {
    Regs32 rights;
    rights.eax = kSetAccessRights;
    rights.ebx = selector;
    rights.ecx = kMappedRights;
    video_dpmi(rights);
    linear = game_call<GameFn::dpmi_map_physical_linear>(base, limit);
    if (linear == 0) return 0;
  }
  if (game_call<GameFn::dpmi_set_base>(selector, linear) == 0) return 0;
  if (game_call<GameFn::dpmi_set_limit>(selector, limit) == 0) return 0;
  return selector;
}

std::uint32_t make_selector(std::uint32_t base, std::uint32_t limit) {
  return game_call<GameFn::dpmi_make_selector>(base, limit);
}

// A failed creation stores 0 in the cache, which also means "not made yet", so the next call tries
// again.
void real_to_far_pointer(std::uint32_t selector_out, std::uint32_t offset_out,
                         std::uint32_t segment, std::uint32_t offset) {
  if (rd32(kFirstMegabyteSelector) == 0)
    wr32(kFirstMegabyteSelector, game_call<GameFn::make_selector>(0u, 0xFFFFFu));
  wr32(selector_out, rd32(kFirstMegabyteSelector));
  // C000:0050 becomes offset 0xC0050, because the cached selector starts at linear 0.
  wr32(offset_out, segment * 16 + offset);
}

// The base of 0x400 makes offsets relative to the BIOS data area: offset 0x6C reaches linear
// 0x46C.
std::uint32_t bios_data_selector() {
  if (rd32(kBiosDataSelector) == 0)
    wr32(kBiosDataSelector, game_call<GameFn::make_selector>(0x400u, 0xFFFFu));
  return rd32(kBiosDataSelector);
}

std::uint32_t dos_alloc_block(std::uint32_t bytes, std::uint32_t selector_out,
                              std::uint32_t offset_out, std::uint32_t segment_out,
                              std::uint32_t real_offset_out) {
  // The sum is 64-bit so that a size close to 4 GB cannot wrap to a small one. 500 bytes give 515
  // >> 4 = 32 paragraphs, or 512 bytes.
  const std::uint64_t paragraphs = (std::uint64_t{bytes} + 15) >> 4;
  if (paragraphs > kLargestRequest) return 0;
  Regs32 request;
  request.eax = kAllocateDosMemory;
  request.ebx = static_cast<std::uint32_t>(paragraphs);
  const Regs32 answer = video_dpmi(request);
  if (answer.cflag != 0) return 0;
  // The selector reaches the block from protected mode and the segment names the same block for
  // real mode; both views start at offset 0.
  wr32(selector_out, low_word(answer.edx));
  wr32(offset_out, 0);
  wr32(segment_out, low_word(answer.eax));
  wr32(real_offset_out, 0);
  return 1;
}

// Success is 0 here, the reverse of dos_alloc_block, and the segment is stored before the
// selector. The paragraph count is cut to its low 16 bits.
std::uint32_t dos_alloc_paragraphs(std::uint32_t segment_out, std::uint32_t selector_out,
                                   std::uint32_t paragraphs) {
  KeptRegisters kept;
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(paragraphs));
  if (!raise_video_dpmi(kAllocateDosMemory)) return low_word(g_cpu.eax);
  wr32(segment_out, low_word(g_cpu.eax));
  wr32(selector_out, low_word(g_cpu.edx));
  return 0;
}

// DPMI frees a DOS block by its selector, not by its real-mode segment.
std::uint32_t dos_free_block(std::uint32_t selector) {
  KeptRegisters kept;
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(selector));
  return raise_video_dpmi(kFreeDosMemory) ? 0 : low_word(g_cpu.eax);
}

std::uint32_t alloc_selectors(std::uint32_t count, std::uint32_t entries) {
  KeptRegisters kept;
  using Field = DescriptorEntryField;
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(count));
  if (!raise_video_dpmi(kAllocateDescriptors)) return 0;
  // The host returns the first selector only. This store is unconditional, so count must be at
  // least 1.
  wr16(entries + Field::selector, low_word(g_cpu.eax));
  raise_video_dpmi(kSelectorIncrement);
  // Neighbouring selectors of one allocation differ by this step: a first selector of 0x00A7 and a
  // step of 8 give 0x00AF and 0x00B7.
  const std::uint16_t increment = low_word(g_cpu.eax);
  for (std::uint32_t i = 1; i < count; ++i)
    wr16(entries + Field::kBytes * i + Field::selector,
         static_cast<std::uint16_t>(entry_selector(entries, i - 1) + increment));
  // Descriptors are set up only after all selectors are stored, so that a failure at any entry can
  // free the whole set through the same array.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!set_entry_descriptor(entries + Field::kBytes * i)) {
      free_entry_descriptors(count, entries);
      return 0;
    }
  }
  return 1;
}

void free_selectors(std::uint32_t count, std::uint32_t entries) {
  KeptRegisters kept;
  free_entry_descriptors(count, entries);
}
