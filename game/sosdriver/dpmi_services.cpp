/*
 * Wraps the services of the DPMI host: a routine loads the guest registers, raises a numbered
 * service and picks the answer out of the registers. As the same registers carry arguments and
 * answers, a result has to be read before the next service is prepared. Selectors over memory are
 * built in a fixed sequence of new descriptor, base, limit and access rights. The value table
 * lookup at the end reads guest memory only.
 */
#include "game/sosdriver/dpmi_services.h"

#include <initializer_list>

#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"
#include "runtime/machine/guest_memory.h"

namespace {

// DPMI function numbers, which the host expects in AX.
constexpr std::uint16_t kSosDpmiAllocateDescriptors = 0x0000;
constexpr std::uint16_t kSosDpmiFreeDescriptor = 0x0001;
constexpr std::uint16_t kSosDpmiGetSegmentBase = 0x0006;
constexpr std::uint16_t kSosDpmiSetSegmentBase = 0x0007;
constexpr std::uint16_t kSosDpmiSetSegmentLimit = 0x0008;
constexpr std::uint16_t kSosDpmiSetAccessRights = 0x0009;
constexpr std::uint16_t kSosDpmiAllocateDosMemory = 0x0100;
constexpr std::uint16_t kSosDpmiFreeDosMemory = 0x0101;
constexpr std::uint16_t kSosDpmiFreeMemoryInformation = 0x0500;
constexpr std::uint16_t kSosDpmiAllocateMemoryBlock = 0x0501;
constexpr std::uint16_t kSosDpmiFreeMemoryBlock = 0x0502;
constexpr std::uint16_t kSosDpmiMapPhysicalAddress = 0x0800;

// Present, privilege 3, 32-bit and page granular: writable data and
// execute/read code.
constexpr std::uint16_t kSosDataRights = 0xCFF3;
// Differs from the data rights by the value 8, the executable bit of the descriptor type.
constexpr std::uint16_t kSosCodeRights = 0xCFFB;

// 256 paragraphs are 4096 bytes, added to every request of `dpmi_alloc_dos_linear`.
constexpr std::uint32_t kSosDosLinearSlack = 256;     // paragraphs
constexpr std::uint32_t kSosPhysicalWindow = 0x4000;  // bytes
constexpr std::uint32_t kSosFreeMemoryRecord = 0x58776C;
constexpr std::uint32_t kSosValueTable = 0x5876BC;

// The host takes the number of descriptors in CX and answers the selector in AX.
std::uint16_t new_sos_descriptor() {
  set_low_word(g_cpu.ecx, 1);
  raise_sos_dpmi(kSosDpmiAllocateDescriptors);
  return low_word(g_cpu.eax);
}

// The base travels as CX:DX, high word first: 0x00123456 puts 0x0012 in CX and 0x3456 in DX.
void set_sos_descriptor_base(std::uint16_t selector, std::uint32_t base) {
  set_low_word(g_cpu.ebx, selector);
  set_sos_register_pair(g_cpu.ecx, g_cpu.edx, base);
  raise_sos_dpmi(kSosDpmiSetSegmentBase);
}

// A limit is the last reachable offset, not a size, and travels in CX:DX as the base does.
void set_sos_descriptor_limit(std::uint16_t selector, std::uint32_t limit) {
  set_low_word(g_cpu.ebx, selector);
  set_sos_register_pair(g_cpu.ecx, g_cpu.edx, limit);
  raise_sos_dpmi(kSosDpmiSetSegmentLimit);
}

void set_sos_descriptor_rights(std::uint16_t selector, std::uint16_t rights) {
  set_low_word(g_cpu.ebx, selector);
  set_low_word(g_cpu.ecx, rights);
  raise_sos_dpmi(kSosDpmiSetAccessRights);
}

void free_sos_descriptor(std::uint16_t selector) {
  set_low_word(g_cpu.ebx, selector);
  raise_sos_dpmi(kSosDpmiFreeDescriptor);
}

// The routines that free something first point the segment registers they
// name at the data segment, so that none of them holds what goes.
void load_sos_data_segment_into(std::initializer_list<SegmentRegister> registers) {
  for (SegmentRegister reg : registers) rt_load_segment(reg, g_cpu.ds);
}

// 0101h with the selector in EDX.
void free_sos_dos_memory(std::uint32_t selector) {
  load_sos_data_segment_into({SegmentRegister::gs, SegmentRegister::es, SegmentRegister::fs});
  g_cpu.edx = low_word(selector);
  raise_sos_dpmi(kSosDpmiFreeDosMemory);
}

}  // namespace

// The descriptor is got before the memory, which is why a refused block has to free it again.
std::uint32_t dpmi_alloc_block(std::uint32_t size, std::uint32_t handle) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  const std::uint16_t selector = new_sos_descriptor();
  set_sos_descriptor_limit(selector, low_word(size));
  set_low_word(g_cpu.ebx, 0);
  // The size is passed in BX:CX with BX at 0, so a request stays below 64 KB: a `size` of 1000
  // asks for 1080 bytes.
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(sos_block_bytes(size)));
  if (!raise_sos_dpmi(kSosDpmiAllocateMemoryBlock)) {
    free_sos_descriptor(selector);
    return answer_sos_far_pointer(0, 0);
  }
  // The handle comes back in SI and DI. SI goes to the lower word and DI to the upper one, the
  // order in which `dpmi_free_block` takes them apart.
  wr16(handle, low_word(g_cpu.esi));
  wr16(handle + 2, low_word(g_cpu.edi));
  // The block's linear address in BX:CX is joined into one value before the call, which reuses
  // both registers for its own arguments.
  set_sos_descriptor_base(selector, sos_register_pair(g_cpu.ebx, g_cpu.ecx));
  set_sos_descriptor_rights(selector, kSosDataRights);
  return answer_sos_far_pointer(selector, 0);
}

std::uint32_t dpmi_free_block(std::uint32_t, std::uint32_t selector, std::uint32_t handle) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_data_segment_into({SegmentRegister::gs});
  // The handle's low word is SI and its high word DI, as `dpmi_alloc_block` stored them.
  set_low_word(g_cpu.esi, low_word(handle));
  set_low_word(g_cpu.edi, static_cast<std::uint16_t>(handle >> 16));
  raise_sos_dpmi(kSosDpmiFreeMemoryBlock);
  free_sos_descriptor(low_word(selector));
  return g_cpu.eax;
}

std::uint32_t dpmi_code_alias(std::uint32_t, std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  const std::uint16_t alias = new_sos_descriptor();
  // BX is loaded after the new descriptor is made, just before the base of the original selector
  // is asked for. The answer arrives in CX:DX.
  set_low_word(g_cpu.ebx, low_word(selector));
  raise_sos_dpmi(kSosDpmiGetSegmentBase);
  set_sos_descriptor_base(alias, sos_register_pair(g_cpu.ecx, g_cpu.edx));
  // The last offset 0xFFFF makes the alias span 64 KB.
  set_sos_descriptor_limit(alias, 0xFFFF);
  set_sos_descriptor_rights(alias, kSosCodeRights);
  return answer_sos_far_pointer(alias, 0);
}

std::uint32_t dpmi_alloc_dos_linear(std::uint32_t paragraphs, std::uint32_t linear,
                                    std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  // The 260 paragraphs that a 4096-byte DMA buffer asks for become 516 here.
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(paragraphs + kSosDosLinearSlack));
  const bool allocated = raise_sos_dpmi(kSosDpmiAllocateDosMemory);
  // The host answers a real-mode segment in AX, and 16 times that is the linear address: 0x1234
  // gives 0x12340. On failure AX holds an error code instead, so 0 is used.
  const std::uint32_t address = allocated ? std::uint32_t{low_word(g_cpu.eax)} * 16 : 0;
  wr32(linear, address);
  wr16(selector, allocated ? low_word(g_cpu.edx) : 0);
  return address;
}

std::uint32_t dpmi_alloc_dos(std::uint32_t paragraphs, std::uint32_t selector,
                             std::uint32_t segment) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  set_low_word(g_cpu.ebx, low_word(paragraphs));
  // Returns before either variable is written, and adds no slack to the request, unlike the linear
  // form.
  if (!raise_sos_dpmi(kSosDpmiAllocateDosMemory)) return 1;
  wr16(selector, low_word(g_cpu.edx));
  wr16(segment, low_word(g_cpu.eax));
  return 0;
}

std::uint32_t dpmi_free_dos(std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  free_sos_dos_memory(selector);
  return g_cpu.eax;
}

std::uint16_t dpmi_free_dos_block(std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  free_sos_dos_memory(selector);
  return 0;
}

std::uint16_t dpmi_map_physical_selector(std::uint32_t physical) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  // The physical address goes in BX:CX and the window's size in SI:DI. The linear address comes
  // back in BX:CX.
  set_sos_register_pair(g_cpu.ebx, g_cpu.ecx, physical);
  set_sos_register_pair(g_cpu.esi, g_cpu.edi, kSosPhysicalWindow);
  raise_sos_dpmi(kSosDpmiMapPhysicalAddress);
  // Has to be read before `new_sos_descriptor`, which overwrites CX with its count.
  const std::uint32_t linear = sos_register_pair(g_cpu.ebx, g_cpu.ecx);
  const std::uint16_t selector = new_sos_descriptor();
  set_sos_descriptor_base(selector, linear);
  set_sos_descriptor_limit(selector, 0xFFFFFFFF);
  set_sos_descriptor_rights(selector, kSosDataRights);
  return selector;
}

std::uint32_t dpmi_free_selector(std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_data_segment_into({SegmentRegister::gs, SegmentRegister::fs, SegmentRegister::es});
  free_sos_descriptor(low_word(selector));
  return g_cpu.eax;
}

std::uint32_t dpmi_largest_free_block() {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_data_segment_into({SegmentRegister::es});
  // The host writes the record at ES:EDI, so ES must hold the data segment for this offset to be
  // right. The record's first dword is the largest free block in bytes.
  g_cpu.edi = kSosFreeMemoryRecord;
  raise_sos_dpmi(kSosDpmiFreeMemoryInformation);
  return rd32(kSosFreeMemoryRecord);
}

std::uint32_t sos_table_entry(std::uint32_t n) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // Entries are four bytes wide, so n = 3 reads guest 0x5876C8. The caller keeps n within the
  // table.
  return rd32(kSosValueTable + 4 * n);
}
