/*
 * Brings up a banked VESA mode through DPMI and the video BIOS and keeps track of its current
 * bank. Set-up must come first: it obtains the DOS block into which the BIOS writes its answers,
 * then picks the windows that later bank calls depend on. Setting the mode follows and starts at
 * bank 0, and shut-down releases the block. KeptRegisters shields the caller, so results leave
 * only through its answers.
 */
#include "game/screen/vesa_driver.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/frame_globals.h"
#include "game/screen/pc_interrupts.h"
#include "game/screen/vesa_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint16_t kMode101 = 0x0101;

constexpr std::uint16_t kDpmiAllocateDosMemory = 0x0100;
constexpr std::uint16_t kDpmiFreeDosMemory = 0x0101;
constexpr std::uint16_t kDpmiRealModeInterrupt = 0x0300;
constexpr std::uint16_t kDosBlockParagraphs = 16;
constexpr std::uint8_t kVideoBiosInterrupt = 0x10;

constexpr std::uint32_t kVbeControllerInformation = 0x4F00;
constexpr std::uint16_t kVbeWindowControl = 0x4F05;

// Controller information: the far pointer (offset, segment) of the mode list.
constexpr std::uint32_t kModeListOffset = 14;
constexpr std::uint32_t kModeListSegment = 16;
constexpr std::uint16_t kVbeModeListEnd = 0xFFFF;
// A real-mode far pointer reaches no further.
constexpr std::uint32_t kRealModeAddressEnd = 0x110000;

// Mode information: the attributes of windows A and B.
constexpr std::uint32_t kWindowAAttributes = 2;
constexpr std::uint32_t kWindowBAttributes = 3;
constexpr std::uint8_t kWindowWritable = 0x05;  // exists, writable
constexpr std::uint8_t kWindowReadable = 0x03;  // exists, readable
constexpr std::uint16_t kWindowQuery = 0x0100;

bool allocate_dos_block() {
  set_low_word(g_cpu.eax, kDpmiAllocateDosMemory);
  // Sixteen paragraphs are 256 bytes. DPMI returns the real-mode segment in ax, needed for the
  // BIOS call, and the selector in dx, needed to free the block.
  set_low_word(g_cpu.ebx, kDosBlockParagraphs);
  raise_dpmi_interrupt();
  if (g_cpu.CF != 0) return false;
  wr16(kRealModeCallEs, low_word(g_cpu.eax));
  wr16(kDosBlockSelector, low_word(g_cpu.edx));
  // With ss:sp zero, the DPMI host supplies the real-mode stack itself.
  wr16(kRealModeCallSp, 0);
  wr16(kRealModeCallSs, 0);
  return true;
}

bool mode_101_listed() {
  const std::uint32_t info = vesa_dos_block();
  std::uint32_t entry =
      std::uint32_t{rd16(info + kModeListSegment)} * 16 + rd16(info + kModeListOffset);
  for (; entry < kRealModeAddressEnd; entry += 2) {
    const std::uint16_t mode = rd16(entry);
    if (mode == kMode101) return true;
    if (mode == kVbeModeListEnd) return false;
  }
  return false;
}

// The first of windows A and B whose attributes have all of `needed`.
bool find_window(std::uint8_t needed, std::uint16_t& window) {
  const std::uint32_t info = vesa_dos_block();
  // The whole mask must match: attributes 0x05 pass for writing but not for reading, where 0x05 &
  // 0x03 is 1. Window A wins when both windows qualify.
  if ((rd8(info + kWindowAAttributes) & needed) == needed) {
    window = kWindowA;
  } else if ((rd8(info + kWindowBAttributes) & needed) == needed) {
    window = kWindowB;
  } else {
    return false;
  }
  return true;
}

bool choose_windows() {
  std::uint16_t write_window = 0;
  std::uint16_t read_window = 0;
  if (!find_window(kWindowWritable, write_window)) return false;
  wr16(kWriteWindow, write_window);
  // The 1 in the high byte becomes bh in vesa_read_bank, which asks the BIOS for the window's
  // position instead of setting it.
  wr16(kWriteWindowQuery, kWindowQuery + write_window);
  if (!find_window(kWindowReadable, read_window)) return false;
  wr16(kReadWindow, read_window);
  return true;
}

bool set_up_mode_101() {
  if (!allocate_dos_block()) return false;
  wr32(kRealModeCallEax, kVbeControllerInformation);
  wr32(kRealModeCallEdi, 0);
  // The mode list pointer is read before the next BIOS call, which puts the mode information into
  // the same block.
  if (!run_real_mode_video_bios() || !mode_101_listed()) return false;
  wr32(kRealModeCallEax, kVbeModeInformation);
  wr32(kRealModeCallEcx, kMode101);
  if (!run_real_mode_video_bios() || !choose_windows()) return false;
  // The row tables are built last, while the block still holds the mode information.
  build_vesa_row_tables(vesa_dos_block());
  return true;
}

}  // namespace

std::uint32_t vesa_dos_block() { return std::uint32_t{rd16(kRealModeCallEs)} * 16; }

bool run_real_mode_video_bios() {
  // DPMI expects the call structure at es:edi, so es has to match ds. The zero in cx means that no
  // stack words are copied to real mode.
  rt_load_segment(SegmentRegister::es, g_cpu.ds);
  set_low_word(g_cpu.eax, kDpmiRealModeInterrupt);
  set_low_word(g_cpu.ebx, kVideoBiosInterrupt);
  set_low_word(g_cpu.ecx, 0);
  g_cpu.edi = kRealModeCall;
  raise_dpmi_interrupt();
  return g_cpu.CF == 0;
}

void vesa_setup() {
  KeptRegisters kept;
  // On failure only the carry is answered; eax and edx keep the caller's values.
  if (!set_up_mode_101()) {
    kept.answer(&RoutineRegisters::CF, 1);
    return;
  }
  kept.answer(&RoutineRegisters::eax, kFrameWidth);
  kept.answer(&RoutineRegisters::edx, kFrameHeight);
  kept.answer(&RoutineRegisters::CF, 0);
}

void vesa_shutdown() {
  KeptRegisters kept;
  set_low_word(g_cpu.eax, kDpmiFreeDosMemory);
  // Freeing takes the block's selector, not the segment that vesa_dos_block uses.
  set_low_word(g_cpu.edx, rd16(kDosBlockSelector));
  raise_dpmi_interrupt();
  kept.answer(&RoutineRegisters::CF, g_cpu.CF);
}

void vesa_set_mode() {
  KeptRegisters kept;
  set_low_word(g_cpu.eax, kVbeSetMode);
  set_low_word(g_cpu.ebx, kMode101);
  raise_video_interrupt();
  // VBE reports its status in ah, where anything but 0 is a failure.
  if (high_byte(g_cpu.eax) != 0) {
    kept.answer(&RoutineRegisters::CF, 1);
    return;
  }
  // Selecting bank 0 after the mode change makes the recorded bank agree with the hardware.
  g_cpu.edx = 0;
  game_call<GameFn::vesa_select_bank>();
  kept.answer(&RoutineRegisters::CF, 0);
}

void vesa_select_bank() {
  const KeptRegisters kept;
  switch_bank(g_cpu.edx, Windows::write_only);
}

void vesa_read_bank() {
  const KeptRegisters kept;
  set_low_word(g_cpu.eax, kVbeWindowControl);
  set_low_word(g_cpu.ebx, rd16(kWriteWindowQuery));
  raise_video_interrupt();
  // The BIOS answers the window position in dx; storing it makes later switch_bank_if_changed
  // calls compare against the real state.
  wr32(kCurrentBank, low_word(g_cpu.edx));
}
