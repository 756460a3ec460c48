// int 21h: one table of 256 functions indexed by AH. The functions that take
// paths, handles, the console and the clock live in files of their own; the
// drive, transfer area, vector, memory and program functions are here.
#include "runtime/machine/dos_services.h"

#include <array>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dos_answer.h"
#include "runtime/machine/dos_clock_services.h"
#include "runtime/machine/dos_console_services.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_handle_services.h"
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"

namespace {

constexpr std::uint8_t kDriveCountAnswer = kDosDriveCount;
constexpr std::uint32_t kDosVersion = 7;  // 7.0
constexpr std::uint32_t kExtenderProbeAnswer = 0xFFFF3447;

// A cluster is 64 * 512 = 32768 bytes, and 65535 of them make 2147450880, just below 2^31, so the
// product still fits a signed 32-bit number.
constexpr std::uint16_t kSectorsPerCluster = 64;
constexpr std::uint16_t kBytesPerSector = 512;
constexpr std::uint16_t kClusterCount = 0xFFFF;  // free and total

std::uint8_t al() { return low_byte(g_cpu.eax); }
std::uint8_t dl() { return low_byte(g_cpu.edx); }

// Stands in every table slot that has no function of its own, so an unlisted AH gets a log line
// and an error answer.
void dos_unsupported() {
  rt_log_printf("dos: int21 ah=%02x al=%02x not provided\n", high_byte(g_cpu.eax), al());
  dos_fail(DosError::invalid_function);
}

// Larger drive numbers leave the current drive as it is.
void dos_select_drive() {
  // A number out of range stored here would make rt_dos_normalize_path refuse every path without a
  // drive letter.
  if (dl() < kDosDriveCount) g_dos.current_drive = dl();
  set_low_byte(g_cpu.eax, kDriveCountAnswer);
}

void dos_current_drive() {
  set_low_byte(g_cpu.eax, static_cast<std::uint8_t>(g_dos.current_drive));
}

// Kept as a linear address, so a later change of DS does not move it. The find functions keep
// their slot number in the area, so a guest with two searches must set the right area again before
// it continues one.
void dos_set_transfer_area() { g_dos.transfer_area = rt_ds_linear(g_cpu.edx); }

void dos_get_transfer_area() {
  // The address was made linear when it was set, so it is given back against the flat selector,
  // whatever DS the guest used then.
  rt_set_es(kFlatDataSelector);
  g_cpu.ebx = g_dos.transfer_area;
}

// In protected mode handlers are flat code addresses and DS plays no part;
// a simulated real-mode call sets and reads the real-mode vector table as
// segment:offset (DS:DX in, ES:BX out).
void dos_set_vector() {
  if (g_real_mode.active) {
    // Segment in the upper half, offset in the lower: DS 1234h with DX 0010h is stored as
    // 12340010h, and dos_get_vector splits it the same way.
    g_real_mode_vectors[al()] = std::uint32_t{g_real_mode.ds} << 16 | low_word(g_cpu.edx);
    return;
  }
  rt_set_pm_vector(al(), g_cpu.edx);
}

void dos_get_vector() {
  if (g_real_mode.active) {
    const std::uint32_t vector = g_real_mode_vectors[al()];
    rt_set_es(static_cast<std::uint16_t>(vector >> 16));
    set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(vector));
    return;
  }
  rt_set_es(kFlatCodeSelector);
  g_cpu.ebx = rt_get_pm_vector(al());
}

void dos_version() {
  // Writes the whole register: AL is 7, AH is 0 and the upper half is cleared, while EBX and ECX
  // lose only their low words.
  g_cpu.eax = kDosVersion;
  set_low_word(g_cpu.ebx, 0);
  set_low_word(g_cpu.ecx, 0);
}

// AL is not looked at: a request to set the flag is accepted but not kept, and DL answers 0 (off)
// either way.
void dos_ctrl_break() { set_low_byte(g_cpu.edx, 0); }

// Every drive reports the same roomy disk.
void dos_free_disk_space() {
  set_low_word(g_cpu.eax, kSectorsPerCluster);
  set_low_word(g_cpu.ecx, kBytesPerSector);
  set_low_word(g_cpu.ebx, kClusterCount);
  set_low_word(g_cpu.edx, kClusterCount);
}

void dos_switch_character() {
  // Other subfunctions change no register and return with carry clear, so they look successful to
  // the guest.
  if (al() == 0) set_low_byte(g_cpu.edx, '/');
}

void dos_allocate_memory() {
  std::uint16_t segment = 0;
  std::uint16_t selector = 0;
  // A result of 0 means failure. BX, where DOS gives the size of the largest free block, then
  // answers 0, so the guest has no smaller size to try.
  if (rt_dos_alloc(g_cpu.ebx & 0xFFFF, segment, &selector) == 0) {
    dos_fail(DosError::insufficient_memory);
    set_low_word(g_cpu.ebx, 0);
    return;
  }
  // The guest gets the protected-mode selector; the real-mode segment of the block is dropped.
  set_low_word(g_cpu.eax, selector);
}

// DOS memory is never given back or resized while the program runs.
void dos_keep_memory() {}

// No child program is started; the guest is told that its file is missing.
void dos_exec() {
  rt_log_printf("dos: exec refused\n");
  dos_fail(DosError::file_not_found);
}

void dos_terminate() { rt_exit_guest_program(al()); }

// As dos_exec refuses every program, there is no child whose exit code could be reported.
void dos_return_code() { set_low_word(g_cpu.eax, 0); }

// Answers a selector, not a real-mode segment, and leaves the upper half of EBX alone.
void dos_program_segment() { set_low_word(g_cpu.ebx, kPspSelector); }

void dos_extender_probe() {
  if (al() != 0) {
    dos_unsupported();
    return;
  }
  g_cpu.eax = kExtenderProbeAnswer;
}

void dos_create_file() { rt_dos_open(true); }
void dos_open_file() { rt_dos_open(false); }

using DosFunction = void (*)();

constexpr std::array<DosFunction, 256> make_function_table() {
  std::array<DosFunction, 256> table{};
  // Must come before the entries below, which overwrite it. It leaves no null pointer in the
  // table, and with 256 slots any AH is a valid index, so the dispatcher needs no check.
  table.fill(&dos_unsupported);
  table[0x01] = &dos_read_key;
  table[0x02] = &dos_write_character;
  table[0x06] = &dos_direct_console;
  table[0x07] = &dos_read_key;
  table[0x08] = &dos_read_key;
  table[0x09] = &dos_write_string;
  table[0x0B] = &dos_input_status;
  table[0x0E] = &dos_select_drive;
  table[0x19] = &dos_current_drive;
  table[0x1A] = &dos_set_transfer_area;
  table[0x25] = &dos_set_vector;
  table[0x2A] = &dos_get_date;
  table[0x2B] = &dos_set_date;
  table[0x2C] = &dos_get_time;
  table[0x2F] = &dos_get_transfer_area;
  table[0x30] = &dos_version;
  table[0x33] = &dos_ctrl_break;
  table[0x35] = &dos_get_vector;
  table[0x36] = &dos_free_disk_space;
  table[0x37] = &dos_switch_character;
  table[0x39] = &dos_make_directory;
  table[0x3A] = &dos_remove_directory;
  table[0x3B] = &dos_change_directory;
  table[0x3C] = &dos_create_file;
  table[0x3D] = &dos_open_file;
  table[0x3E] = &dos_close;
  table[0x3F] = &dos_read;
  table[0x40] = &dos_write;
  table[0x41] = &dos_delete_file;
  table[0x42] = &dos_move_file_pointer;
  table[0x43] = &dos_file_attributes;
  table[0x44] = &dos_ioctl;
  table[0x45] = &dos_duplicate_handle;
  table[0x47] = &dos_current_directory;
  table[0x48] = &dos_allocate_memory;
  table[0x49] = &dos_keep_memory;
  table[0x4A] = &dos_keep_memory;
  table[0x4B] = &dos_exec;
  table[0x4C] = &dos_terminate;
  table[0x4D] = &dos_return_code;
  table[0x4E] = &dos_find_first;
  table[0x4F] = &dos_find_next;
  table[0x56] = &dos_rename;
  table[0x57] = &dos_file_date_and_time;
  table[0x62] = &dos_program_segment;
  table[0xFF] = &dos_extender_probe;
  return table;
}

constexpr std::array<DosFunction, 256> kDosFunctions = make_function_table();

}  // namespace

void rt_int21_dos() {
  // Carry is how DOS reports an error. Clearing it first lets functions that only set registers
  // count as successful; clearing it after the call would wipe out a failure.
  g_cpu.CF = 0;
  kDosFunctions[high_byte(g_cpu.eax)]();
}
