// int 31h: the DPMI functions that the extender's programs use, by AX.
#include "runtime/machine/dpmi.h"

#include <algorithm>
#include <array>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/dpmi_memory_blocks.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint16_t kRealModeCallbackSegment = 0xF000;

// Real-mode callbacks are handed out but never called; their offsets keep
// growing for the whole run of merix.
std::uint16_t g_next_real_mode_callback = 0xC000;

// A 32-bit value split over two registers, high half first (BX:CX, CX:DX).
std::uint32_t register_pair(std::uint32_t high, std::uint32_t low) {
  // The low word of each register counts, whatever its upper half holds: BX = 0012h with CX =
  // 3400h gives 00123400h.
  return std::uint32_t{low_word(high)} << 16 | low_word(low);
}
// The reverse split: 00123400h puts 0012h in the low word of `high` and 3400h in that of `low`.
void set_register_pair(std::uint32_t& high, std::uint32_t& low, std::uint32_t value) {
  set_low_word(high, static_cast<std::uint16_t>(value >> 16));
  set_low_word(low, static_cast<std::uint16_t>(value));
}

// Touches CF and AX alone, so a function that tells more about its failure, as the DOS allocation
// does in BX, sets those registers itself.
void fail(DpmiError error) {
  g_cpu.CF = 1;
  set_low_word(g_cpu.eax, static_cast<std::uint16_t>(error));
}

std::uint16_t selector_in_bx() { return low_word(g_cpu.ebx); }

// The ES:EDI argument of the functions that read or write a guest buffer.
std::uint32_t buffer_in_es_edi() { return rt_es_linear(g_cpu.edi); }

// CF is cleared before the dispatch, so a function mapped here reports success and leaves the
// other registers as the program had them.
void do_nothing() {}

// Descriptors.

void allocate_descriptors() {
  // A count of 0 in CX is taken as 1.
  const unsigned count = std::max<unsigned>(low_word(g_cpu.ecx), 1);
  set_low_word(g_cpu.eax, allocate_descriptor(0, 0xFFFFFFFF));
  // The first descriptor is made above and its selector goes to AX; the loop makes the remaining
  // count - 1, whose selectors are not reported. CX = 3 runs it twice.
  for (unsigned i = 1; i < count; ++i) allocate_descriptor(0, 0xFFFFFFFF);
}

// Clears the present mark and leaves the base and limit in the descriptor.
void free_descriptor() { descriptor_of(selector_in_bx()).present = false; }

// A real-mode segment starts at 16 times its number, so B800h gives base B8000h; the limit FFFFh
// spans the 64 KB that a 16-bit offset can reach.
void segment_to_descriptor() {
  const std::uint32_t base = std::uint32_t{low_word(g_cpu.ebx)} * 16;
  set_low_word(g_cpu.eax, allocate_descriptor(base, 0xFFFF));
}

// The low three bits of a selector hold its table and privilege level, so neighbouring descriptors
// are 8 apart.
void selector_increment() { set_low_word(g_cpu.eax, 8); }

void get_segment_base() {
  set_register_pair(g_cpu.ecx, g_cpu.edx, rt_selector_base(selector_in_bx()));
}

void set_segment_base() {
  set_descriptor_base(selector_in_bx(), register_pair(g_cpu.ecx, g_cpu.edx));
}

void set_segment_limit() {
  descriptor_of(selector_in_bx()).limit = register_pair(g_cpu.ecx, g_cpu.edx);
}

// The alias takes the base as it stands now, so a later base change through function 0007h has to
// be made for each selector. Its limit is the full 4 GB, not that of the source.
void create_alias() {
  const std::uint32_t base = rt_selector_base(selector_in_bx());
  set_low_word(g_cpu.eax, allocate_descriptor(base, 0xFFFFFFFF));
}

// The host's record is turned into its byte image first; guest_copy_in then copies from host
// memory to the guest buffer.
void get_descriptor() {
  const DescriptorImage image = descriptor_image(descriptor_of(selector_in_bx()));
  guest_copy_in(buffer_in_es_edi(), image.data(), image.size());
}

// The opposite direction: guest_copy_out fetches the image from the guest, and the descriptor is
// replaced whole, not merged with its old contents.
void set_descriptor() {
  DescriptorImage image{};
  guest_copy_out(image.data(), buffer_in_es_edi(), image.size());
  descriptor_of(selector_in_bx()) = descriptor_from_image(image);
}

// DOS memory.

void allocate_dos_memory() {
  std::uint16_t segment = 0;
  std::uint16_t selector = 0;
  if (rt_dos_alloc(low_word(g_cpu.ebx), segment, &selector) == 0) {
    // In paragraphs of 16 bytes, the unit of the request in BX: 1230h free bytes give 123h.
    const std::uint32_t largest_block = (kDosMemoryEnd - g_dos_memory_pointer) / 16;
    fail(DpmiError::dos_memory_short);
    set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(largest_block));
    return;
  }
  set_low_word(g_cpu.eax, segment);
  set_low_word(g_cpu.edx, selector);
}

void free_dos_memory() { ++g_memory_free_counts.dos; }

// Interrupt vectors.

void get_real_mode_vector() {
  // A vector is a packed far pointer, segment in the upper half and offset in the lower, not a
  // linear address: F000:1234 is kept as F0001234h.
  set_register_pair(g_cpu.ecx, g_cpu.edx, g_real_mode_vectors[low_byte(g_cpu.ebx)]);
}

void set_real_mode_vector() {
  g_real_mode_vectors[low_byte(g_cpu.ebx)] = register_pair(g_cpu.ecx, g_cpu.edx);
}

// The exception number in BL plays no part: the answer is the same flat-code address for each, as
// function 0203h records no handler.
void get_exception_handler() {
  set_low_word(g_cpu.ecx, kFlatCodeSelector);
  g_cpu.edx = kMagicBase;
}

void get_pm_vector() {
  set_low_word(g_cpu.ecx, kFlatCodeSelector);
  g_cpu.edx = rt_get_pm_vector(low_byte(g_cpu.ebx));
}

// Keeps the offset in EDX and not the selector in CX; get_pm_vector pairs each offset with the
// flat code selector, so a handler has to be given as an offset in flat code.
void set_pm_vector() { rt_set_pm_vector(low_byte(g_cpu.ebx), g_cpu.edx); }

// Real mode.

void simulate_real_mode_interrupt() {
  rt_simulate_real_mode_int(low_byte(g_cpu.ebx), buffer_in_es_edi());
}

void call_real_mode_procedure() {
  // Serves both 0301h and 0302h; AX still holds the function number here, so the log tells them
  // apart.
  rt_log_printf("dpmi: call real-mode procedure (ax=%04x) not provided\n", low_word(g_cpu.eax));
}

void allocate_real_mode_callback() {
  set_low_word(g_cpu.ecx, kRealModeCallbackSegment);
  set_low_word(g_cpu.edx, g_next_real_mode_callback);
  // Steps 16 bytes on, so that the first callback is F000:C000 and the second F000:C010.
  g_next_real_mode_callback = static_cast<std::uint16_t>(g_next_real_mode_callback + 16);
  rt_log_printf("dpmi: real-mode callback to %08x requested\n", g_cpu.esi);
}

void get_version() {
  // AH is the major version, 0, and AL the minor one in binary: 5Ah is 90.
  set_low_word(g_cpu.eax, 0x005A);  // 0.90
  set_low_word(g_cpu.ebx, 0x0005);
  set_low_byte(g_cpu.ecx, 5);
  set_high_byte(g_cpu.edx, 0x08);
  set_low_byte(g_cpu.edx, 0x70);
}

// Linear memory.

void get_free_memory_information() {
  const std::uint32_t buffer = buffer_in_es_edi();
  // FFFFFFFFh is DPMI's mark for a field that the host does not supply. The fill must come first,
  // as the known fields are then written over it; those at 0Ch, 10h, 28h and 2Ch keep the mark.
  for (std::uint32_t offset = 0; offset < 48; offset += 4) wr32(buffer + offset, 0xFFFFFFFF);
  // Free space is taken as the stretch from the heap top to its ceiling; the page count below
  // drops a partial page.
  const std::uint32_t free_bytes = kDpmiHeapCeiling - g_dpmi_heap_top;
  const std::uint32_t free_pages = free_bytes / kHeapPageSize;
  wr32(buffer + 0x00, free_bytes);  // largest block
  for (std::uint32_t offset : {0x04u, 0x08u, 0x14u, 0x1Cu}) wr32(buffer + offset, free_pages);
  for (std::uint32_t offset : {0x18u, 0x20u}) wr32(buffer + offset, 0xE000);
  wr32(buffer + 0x24, 0);
}

// Shared by allocation and resizing. A failure returns before BX:CX is written, so the size that
// the program asked for stays there.
void answer_block(const DpmiBlockAnswer& answer) {
  if (answer.error != DpmiError::none) return fail(answer.error);
  set_register_pair(g_cpu.ebx, g_cpu.ecx, answer.address);
}

void allocate_memory_block() {
  // The size has to be read before answer_block runs, which puts the address in the same BX:CX.
  const DpmiBlockAnswer answer = dpmi_allocate_block(register_pair(g_cpu.ebx, g_cpu.ecx));
  answer_block(answer);
  if (answer.error != DpmiError::none) return;
  // DPMI passes a handle in SI:DI. This one fits in 16 bits, so SI holds all of it and DI is zero;
  // release and resize read SI alone.
  set_low_word(g_cpu.esi, answer.handle);
  set_low_word(g_cpu.edi, 0);
}

void free_memory_block() {
  const DpmiError error = dpmi_release_block(low_word(g_cpu.esi));
  if (error != DpmiError::none) fail(error);
}

void resize_memory_block() {
  // The handle survives a move, so SI and DI stay as they are, but the program must take the
  // block's address from BX:CX again.
  answer_block(dpmi_resize_block(low_word(g_cpu.esi), register_pair(g_cpu.ebx, g_cpu.ecx)));
}

void get_page_size() { set_register_pair(g_cpu.ebx, g_cpu.ecx, kHeapPageSize); }

// Guest memory is flat: a physical address maps onto itself.
void map_physical_address() {
  // BX:CX brings the physical address and takes back the linear one, so leaving the pair alone
  // answers with the same address.
  rt_log_printf("dpmi: map physical %08x\n", register_pair(g_cpu.ebx, g_cpu.ecx));
}

// Functions 0900h to 0902h all report interrupts as enabled, AL = 1, and change no interrupt state
// here.
void virtual_interrupt_state() { set_low_byte(g_cpu.eax, 1); }

void get_coprocessor_status() { set_low_word(g_cpu.eax, 0x004D); }

// A row of the dispatch table: the AX value and its handler, which takes no parameters because
// arguments and answers travel in g_cpu.
struct DpmiFunction {
  std::uint16_t number;
  void (*run)();
};

// Searched from the front by number, so the order of rows is free as long as the numbers differ. A
// do_nothing row is not the same as a missing one: it succeeds, while a missing number fails with
// 8001h.
constexpr std::array kFunctions = {
    DpmiFunction{0x0000, allocate_descriptors},
    DpmiFunction{0x0001, free_descriptor},
    DpmiFunction{0x0002, segment_to_descriptor},
    DpmiFunction{0x0003, selector_increment},
    DpmiFunction{0x0006, get_segment_base},
    DpmiFunction{0x0007, set_segment_base},
    DpmiFunction{0x0008, set_segment_limit},
    DpmiFunction{0x0009, do_nothing},  // set access rights
    DpmiFunction{0x000A, create_alias},
    DpmiFunction{0x000B, get_descriptor},
    DpmiFunction{0x000C, set_descriptor},
    DpmiFunction{0x0100, allocate_dos_memory},
    DpmiFunction{0x0101, free_dos_memory},
    DpmiFunction{0x0102, do_nothing},  // resize DOS memory
    DpmiFunction{0x0200, get_real_mode_vector},
    DpmiFunction{0x0201, set_real_mode_vector},
    DpmiFunction{0x0202, get_exception_handler},
    DpmiFunction{0x0203, do_nothing},  // set exception handler
    DpmiFunction{0x0204, get_pm_vector},
    DpmiFunction{0x0205, set_pm_vector},
    DpmiFunction{0x0300, simulate_real_mode_interrupt},
    DpmiFunction{0x0301, call_real_mode_procedure},
    DpmiFunction{0x0302, call_real_mode_procedure},
    DpmiFunction{0x0303, allocate_real_mode_callback},
    DpmiFunction{0x0304, do_nothing},  // free real-mode callback
    DpmiFunction{0x0400, get_version},
    DpmiFunction{0x0500, get_free_memory_information},
    DpmiFunction{0x0501, allocate_memory_block},
    DpmiFunction{0x0502, free_memory_block},
    DpmiFunction{0x0503, resize_memory_block},
    DpmiFunction{0x0600, do_nothing},  // lock and unlock
    DpmiFunction{0x0601, do_nothing},
    DpmiFunction{0x0602, do_nothing},
    DpmiFunction{0x0603, do_nothing},
    DpmiFunction{0x0604, get_page_size},
    DpmiFunction{0x0800, map_physical_address},
    DpmiFunction{0x0801, do_nothing},  // free physical mapping
    DpmiFunction{0x0900, virtual_interrupt_state},
    DpmiFunction{0x0901, virtual_interrupt_state},
    DpmiFunction{0x0902, virtual_interrupt_state},
    DpmiFunction{0x0E00, get_coprocessor_status},
    DpmiFunction{0x0E01, do_nothing},  // set coprocessor emulation
};

}  // namespace

void rt_int31_dpmi() {
  // Success is the default: CF must be cleared before the handler runs, since handlers touch it
  // only through fail.
  g_cpu.CF = 0;
  const std::uint16_t number = low_word(g_cpu.eax);
  const auto function =
      std::find_if(kFunctions.begin(), kFunctions.end(),
                   [number](const DpmiFunction& candidate) { return candidate.number == number; });
  if (function == kFunctions.end()) {
    rt_log_printf("dpmi: function %04x not provided\n", number);
    return fail(DpmiError::not_provided);
  }
  function->run();
}
