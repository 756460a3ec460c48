/*
 * Answers int 10h from the guest registers: rt_int10_video_bios picks the function by AH, and the
 * handlers take their arguments from g_cpu and put their results back there. Mode sets go through
 * the pointers in g_video_bios_screen, so the host can replace the adapter's own, and are
 * remembered in g_video_bios for later queries. The palette functions read g_dac_palette and write
 * through rt_set_palette_entry.
 */
#include "runtime/machine/video_bios.h"

#include <vector>

#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"
#include "runtime/machine/video_mode.h"

VideoBiosState g_video_bios;
VideoBiosScreen g_video_bios_screen{&set_adapter_video_mode, &rt_vesa_set_bank};

namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::uint32_t kDacEntryBytes = 3;

// BX names the register; DH is red, CH green and CL blue.
void set_one_dac_register() {
  rt_set_palette_entry(low_word(g_cpu.ebx), high_byte(g_cpu.edx), high_byte(g_cpu.ecx),
                       low_byte(g_cpu.ecx));
}

void set_dac_block() {
  set_dac_registers_from_guest(low_word(g_cpu.ebx), low_word(g_cpu.ecx), rt_es_linear(g_cpu.edx),
                               {kDacEntryBytes, 0, 1, 2});
}

// BL alone picks the entry, which keeps the index within 0 to 255. The colours come back in the
// registers that set_one_dac_register takes them from.
void read_one_dac_register() {
  const DacColour& colour = g_dac_palette.entries[low_byte(g_cpu.ebx)];
  set_high_byte(g_cpu.edx, colour.red);
  set_high_byte(g_cpu.ecx, colour.green);
  set_low_byte(g_cpu.ecx, colour.blue);
}

void read_dac_block() {
  const unsigned first = low_word(g_cpu.ebx);
  const unsigned count = low_word(g_cpu.ecx);
  std::vector<std::uint8_t> table;
  table.reserve(std::size_t{count} * kDacEntryBytes);
  for (unsigned i = 0; i < count; ++i) {
    // The mask wraps the index: first 250 with count 10 reads entries 250 to 255, then 0 to 3.
    const DacColour& colour = g_dac_palette.entries[(first + i) & 0xFF];
    table.insert(table.end(), {colour.red, colour.green, colour.blue});
  }
  guest_copy_in(rt_es_linear(g_cpu.edx), table.data(), table.size());
}

void dac_function() {
  switch (low_byte(g_cpu.eax)) {
    case 0x10: return set_one_dac_register();
    case 0x12: return set_dac_block();
    case 0x15: return read_one_dac_register();
    case 0x17: return read_dac_block();
    default: return;
  }
}

void alternate_select() {
  if (low_byte(g_cpu.ebx) == 0x10) {
    set_low_word(g_cpu.ebx, 0x0003);  // colour, 256 KB
    set_low_word(g_cpu.ecx, 0x0009);  // switch settings of an enhanced colour display
  } else {
    // AL = 12h is the VGA's sign that a subfunction is supported; the request itself changes
    // nothing here.
    set_low_byte(g_cpu.eax, 0x12);
  }
}

void display_combination() {
  if (low_byte(g_cpu.eax) != 0) return;
  // A caller knows by 1Ah in AL that the function exists and BX holds an answer.
  set_low_byte(g_cpu.eax, 0x1A);
  set_low_word(g_cpu.ebx, 0x0008);  // VGA with a colour display
}

void current_mode() {
  set_low_byte(g_cpu.eax, static_cast<std::uint8_t>(g_video_bios.bios_mode));
  // AH is the number of text columns: mode 13h has 320 / 8 = 40, and every other mode is reported
  // with 80.
  set_high_byte(g_cpu.eax, g_video_bios.bios_mode == kGraphicsMode ? 40 : 80);
  set_high_byte(g_cpu.ebx, 0);
}

void report_not_provided() {
  rt_log_printf("video bios: ah=%02x al=%02x not provided\n", high_byte(g_cpu.eax),
                low_byte(g_cpu.eax));
}

}  // namespace

void set_dac_registers_from_guest(unsigned first, unsigned count, std::uint32_t address,
                                  DacTableLayout layout) {
  // The colour offsets in `layout` must be below entry_bytes, or the last entry would be read past
  // the end of the table. A count of 0 gives an empty table and sets nothing.
  std::vector<std::uint8_t> table(std::size_t{count} * layout.entry_bytes);
  guest_copy_out(table.data(), address, table.size());
  for (std::size_t at = 0; at < table.size(); at += layout.entry_bytes) {
    // `first` runs on past 255 unmasked; the wrap is left to rt_set_palette_entry.
    rt_set_palette_entry(first++, table[at + layout.red], table[at + layout.green],
                         table[at + layout.blue]);
  }
}

void video_bios_set_mode(std::uint8_t mode) {
  // The bit goes before the mode is compared or stored, so 93h sets mode 13h and is reported as
  // 13h.
  mode &= 0x7F;
  g_video_bios.bios_mode = mode;
  // With this at 0, function 4F03h answers with bios_mode again.
  g_video_bios.vesa_mode = 0;
  if (mode == kGraphicsMode) {
    g_video_bios_screen.set_video_mode(320, 200, 8);
  } else {
    g_video_bios_screen.set_video_mode(0, 0, 0);  // text modes show no picture
  }
  // Keeps the mode byte in the BIOS data area in step, for code that reads it there without an int
  // 10h.
  wr8(kBiosVideoMode, mode);
  rt_log_printf("video: BIOS mode %02x\n", mode);
}

void rt_int10_video_bios() {
  switch (high_byte(g_cpu.eax)) {
    case 0x00: return video_bios_set_mode(low_byte(g_cpu.eax));
    // Accepted in silence with the registers untouched, whereas a function that reaches the
    // default is logged.
    case 0x01:  // cursor shape and position, page, scrolling, writing, fonts
    case 0x02:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x0B:
    case 0x11:
    case 0x5F:  // vendor probes
    case 0x6F: return;
    case 0x03:
      set_low_word(g_cpu.ecx, 0x0607);
      set_low_word(g_cpu.edx, 0);
      return;
    case 0x08: set_low_word(g_cpu.eax, 0x0720); return;  // a blank in attribute 07h
    case 0x0E: rt_log_printf("%c", low_byte(g_cpu.eax)); return;
    case 0x0F: return current_mode();
    case 0x10: return dac_function();
    case 0x12: return alternate_select();
    case 0x1A: return display_combination();
    case 0x4F: return vesa_bios_extension();
    default: return report_not_provided();
  }
}
