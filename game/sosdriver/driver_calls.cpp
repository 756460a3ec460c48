/*
 * Carries requests to sound drivers by far-calling an entry with a function number in eax and the
 * driver's data at FS:EDI. The wrappers load those and whatever other registers the function
 * takes, make the call, and either pass on eax or spread the returned registers over records and
 * library variables. The query for the environment tables stores offsets and selectors that the
 * last two routines depend on, so it has to run before them.
 */
#include "game/sosdriver/driver_calls.h"

#include "game/sosdriver/far_routines.h"
#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Widens a driver's byte answer so that 0xFF stays -1 (0xFFFFFFFF), while 5 stays 5.
std::uint32_t sos_sign_extended_byte(std::uint8_t value) {
  return static_cast<std::uint32_t>(static_cast<std::int8_t>(value));
}

// A forward byte move, as a string move with the direction flag clear.
void move_sos_bytes(std::uint32_t to, std::uint32_t from, std::uint32_t count) {
  // The loop itself does not use the flag; clearing it leaves the guest's flag as a forward string
  // move needs it.
  g_cpu.DF = 0;
  for (std::uint32_t i = 0; i < count; ++i) wr8(to + i, rd8(from + i));
}

// Far-calls the driver entry (offset, selector) with `function` in eax.
void call_sos_driver(std::uint32_t entry_offset, std::uint32_t entry_selector,
                     std::uint32_t function) {
  // The function number goes into eax last, after any use the caller made of eax. The far call
  // takes the selector before the offset, the reverse of this routine's parameters.
  g_cpu.eax = function;
  far_call_sos_routine(low_word(entry_selector), entry_offset);
}

// The driver finds its data through FS:EDI, so this comes before each driver call. Only the low 16
// bits of the selector count.
void load_sos_driver_data(std::uint32_t offset, std::uint32_t selector) {
  g_cpu.edi = offset;
  rt_load_segment(SegmentRegister::fs, low_word(selector));
}

// Function `function` with FS:EDI = selector:offset, nothing else loaded.
std::uint32_t call_sos_driver_on_data(std::uint32_t entry_offset, std::uint32_t entry_selector,
                                      std::uint32_t function, std::uint32_t data_offset,
                                      std::uint32_t data_selector) {
  // Made before any register is loaded, so that it is the caller's values that are kept.
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(data_offset, data_selector);
  call_sos_driver(entry_offset, entry_selector, function);
  return g_cpu.eax;
}

// The record copy after a call that answered the record's offset in edx;
// the caps form points the record's far pointers into the driver's data.
std::uint32_t copy_sos_driver_record(std::uint32_t entry_offset, std::uint32_t entry_selector,
                                     std::uint32_t function, std::uint32_t data_offset,
                                     std::uint32_t data_selector, std::uint32_t to_offset,
                                     std::uint32_t to_selector, bool fix_selectors) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(data_offset, data_selector);
  call_sos_driver(entry_offset, entry_selector, function);
  const std::uint32_t to = sos_far_linear({to_offset, to_selector});
  // The driver answers just an offset in edx; the record lies in the driver's own data, so the
  // data selector completes the address.
  move_sos_bytes(to, sos_far_linear({g_cpu.edx, data_selector}), kSosDeviceCapsBytes);
  // The driver's pointers carry offsets within its data. The selector word, four bytes into each
  // pointer, is filled in the copy only, and the offsets stay as copied.
  if (fix_selectors)
    for (std::uint32_t pointer : kSosDeviceCapsPointers)
      wr16(to + pointer + 4, low_word(data_selector));
  // Still the driver's answer, since the byte move does not touch eax.
  return g_cpu.eax;
}

}  // namespace

// Calls function 8 as the caps form below does, but leaves the selector words of the copied
// pointers as the driver has them.
std::uint32_t sos_driver_copy_record_8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                       std::uint32_t a4, std::uint32_t a5, std::uint32_t a6) {
  return copy_sos_driver_record(a1, a2, 8, a3, a4, a5, a6, false);
}
std::uint32_t sos_driver_get_caps_8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6) {
  return copy_sos_driver_record(a1, a2, 8, a3, a4, a5, a6, true);
}
// The same copy with pointers completed, from the record that function 2 answers.
std::uint32_t sos_driver_get_caps(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                  std::uint32_t a4, std::uint32_t a5, std::uint32_t a6) {
  return copy_sos_driver_record(a1, a2, 2, a3, a4, a5, a6, true);
}

std::uint32_t sos_driver_call_5(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4) {
  return call_sos_driver_on_data(a1, a2, 5, a3, a4);
}
std::uint32_t sos_driver_detect(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4) {
  return call_sos_driver_on_data(a1, a2, 0, a3, a4);
}
std::uint32_t sos_driver_call_1(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4) {
  return call_sos_driver_on_data(a1, a2, 1, a3, a4);
}

// Raises function 1 like `sos_driver_call_1`, but spreads the answer over the reply variables:
// port from AX, DMA from CL, IRQ from CH and the parameter from DX.
std::uint32_t sos_driver_query_settings(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                        std::uint32_t a4) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a3, a4);
  call_sos_driver(a1, a2, 1);
  // A DMA or IRQ byte of 0xFF is stored as 0xFFFF, so that -1 survives in the 16-bit variables.
  const std::uint32_t dma = sos_sign_extended_byte(low_byte(g_cpu.ecx));
  kSosReplyPort.set(low_word(g_cpu.eax));
  kSosReplyDma.set(static_cast<std::uint16_t>(dma));
  kSosReplyIrq.set(static_cast<std::uint16_t>(sos_sign_extended_byte(high_byte(g_cpu.ecx))));
  kSosReplyParameter.set(low_word(g_cpu.edx));
  // Only AX is replaced by the DMA number; the upper half of eax stays as the driver left it.
  set_low_word(g_cpu.eax, static_cast<std::uint16_t>(dma));
  return g_cpu.eax;
}

std::uint32_t sos_driver_verify_settings(std::uint32_t a1, std::uint32_t a2, std::uint32_t port,
                                         std::uint32_t irq, std::uint32_t dma, std::uint32_t a6,
                                         std::uint32_t a7) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  g_cpu.ebx = port;
  // IRQ in CH and DMA in CL, the same places in which the settings query gets them back. The port
  // fills the whole of ebx.
  set_high_byte(g_cpu.ecx, static_cast<std::uint8_t>(irq));
  set_low_byte(g_cpu.ecx, static_cast<std::uint8_t>(dma));
  load_sos_driver_data(a6, a7);
  call_sos_driver(a1, a2, 3);
  return g_cpu.eax;
}

std::uint32_t sos_driver_call_10(std::uint32_t a1, std::uint32_t a2, std::uint32_t,
                                 std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                                 std::uint32_t a7, std::uint32_t a8, std::uint32_t a9,
                                 std::uint32_t a10) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  // Here the data's selector (`a4`) comes before its offset (`a5`) in the argument list, unlike in
  // most wrappers of this group.
  load_sos_driver_data(a5, a4);
  rt_load_segment(SegmentRegister::es, low_word(a6));
  // Gives the driver the library's data segment in GS, beside its own data in FS and the caller's
  // selector in ES.
  rt_load_segment(SegmentRegister::gs, g_cpu.ds);
  g_cpu.ecx = a7;
  g_cpu.edx = a8;
  g_cpu.ebx = a9;
  call_sos_driver(a1, a2, 10);
  // Three far pointers go out, eight bytes apart: edi with the entry's selector, then ecx and esi
  // with the data selector. The two bytes after each selector word are not written.
  const std::uint32_t out = g_cpu.ds_base + a10;
  wr32(out, g_cpu.edi);
  wr16(out + 4, low_word(a2));
  wr32(out + 8, g_cpu.ecx);
  wr16(out + 12, low_word(a4));
  wr32(out + 16, g_cpu.esi);
  wr16(out + 20, low_word(a4));
  set_low_word(g_cpu.eax, low_word(a4));
  return g_cpu.eax;
}

std::uint32_t sos_driver_call_0_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                                    std::uint32_t a7, std::uint32_t, std::uint32_t,
                                    std::uint32_t a10) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a3, a4);
  set_low_word(g_cpu.ebx, low_word(a5));
  set_low_byte(g_cpu.ecx, static_cast<std::uint8_t>(a6));
  set_low_word(g_cpu.edx, low_word(a7));
  // `a7` is passed twice, as a word in DX and by its low byte in CH: 0x0105 gives DX = 0x0105 and
  // CH = 0x05.
  set_high_byte(g_cpu.ecx, static_cast<std::uint8_t>(a7));
  set_low_word(g_cpu.esi, low_word(a10));
  call_sos_driver(a1, a2, 0);
  return g_cpu.eax;
}

std::uint32_t sos_driver_call_4_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  // The selector is `a4` and the offset `a5`, so the two swap places on the way into the helper.
  load_sos_driver_data(a5, a4);
  g_cpu.ecx = a6;
  call_sos_driver(a1, a2, 4);
  return g_cpu.eax;
}

std::uint32_t sos_driver_call_2_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a3, a4);
  g_cpu.ebx = a5;
  call_sos_driver(a1, a2, 2);
  return g_cpu.eax;
}

std::uint32_t sos_driver_call_3_bx8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a3, a4);
  // Sets BX alone; the upper half of ebx reaches the driver as it was.
  set_low_word(g_cpu.ebx, 8);
  call_sos_driver(a1, a2, 3);
  return g_cpu.eax;
}

std::uint32_t sos_driver_get_env_tables(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                        std::uint32_t a4) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a3, a4);
  call_sos_driver(a1, a2, 4);
  // The driver answers the name table in esi and the value table in edi, both as offsets in its
  // data, so each is stored with the data selector.
  kSosEnvNameTable.set(g_cpu.esi);
  kSosEnvValueTable.set(g_cpu.edi);
  kSosEnvNameSelector.set(low_word(a4));
  kSosEnvValueSelector.set(low_word(a4));
  set_low_word(g_cpu.eax, low_word(a4));
  return g_cpu.eax;
}

// Joins two drivers: function 0Bh of the second (`a5`, `a6`) answers a far pointer in edx:eax,
// which function 0Ch of the first (`a1`, `a2`) receives in ES:ESI.
std::uint32_t sos_driver_link(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                              std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                              std::uint32_t a7, std::uint32_t a8) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  load_sos_driver_data(a7, a8);
  call_sos_driver(a5, a6, 0x0B);
  rt_load_segment(SegmentRegister::es, low_word(g_cpu.edx));
  // The offset has to leave eax before the next call, which puts its function number there.
  g_cpu.esi = g_cpu.eax;
  load_sos_driver_data(a3, a4);
  call_sos_driver(a1, a2, 0x0C);
  return g_cpu.eax;
}

std::uint32_t sos_driver_env_name(std::uint32_t n) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // Name entries are four-byte offsets into the driver's data, so entry n lies 4 * n bytes into
  // the table.
  const std::uint32_t entry =
      rd32(sos_far_linear({kSosEnvNameTable.get() + 4 * n, kSosEnvNameSelector.get()}));
  // Only entry n is compared with the end mark, so a caller counts up from 0 and stops at the
  // first 0 answered.
  if (entry == kSosEnvNamesEnd) return 0;
  // A fixed number of bytes is moved, whatever the name's length. The buffer is shared, so the
  // next name replaces this one.
  move_sos_bytes(g_cpu.ds_base + kSosEnvNameBuffer,
                 sos_far_linear({entry, kSosEnvNameSelector.get()}), kSosEnvNameBytes);
  return kSosEnvNameBuffer;
}

// Value entries are six-byte far pointers: entry 2 starts 12 bytes into the table. The text is not
// copied, so it has to stay in place for as long as the driver may read it.
std::uint32_t sos_driver_set_env_value(std::uint32_t n, std::uint32_t offset) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  const std::uint32_t value =
      sos_far_linear({kSosEnvValueTable.get() + 6 * n, kSosEnvValueSelector.get()});
  wr32(value, offset);
  // The driver runs with its own data segment, so the pointer needs the selector under which
  // `offset` is valid.
  wr16(value + 4, g_cpu.ds);
  return offset;
}
