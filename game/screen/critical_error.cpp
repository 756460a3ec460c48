/*
 * Swaps the int 24h vector through DOS calls made on the emulated CPU registers, and answers the
 * interrupt itself. The saved offset doubles as the installed mark, so installing and removing
 * both look at it first. Each saves the CPU state before the calls and restores it afterwards,
 * except for the x87 part.
 */
#include "game/screen/critical_error.h"

#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kNotInstalled = 0xFFFFFFFF;
constexpr std::uint32_t kSavedVectorBytes = 6;
constexpr std::uint32_t kHandlerCodeBytes = 15;
constexpr std::uint16_t kDosGetCriticalErrorVector = 0x3524;
constexpr std::uint16_t kDosSetCriticalErrorVector = 0x2524;
constexpr std::uint8_t kNotADiskError = 0x80;  // bit 7 of ah
constexpr std::uint8_t kFailAnswer = 3;

std::uint32_t handler_address() { return guest_address_of(GameFn::critical_error_handler); }

}  // namespace

void install_critical_error_handler() {
  // A second install would save the game's own handler as the replaced one, and removal could then
  // never bring back the earlier handler.
  if (rd32(kReplacedCriticalErrorOffset) != kNotInstalled) return;
  const GuestCpuState caller = g_cpu;
  game_call<GameFn::lock_code_region>(handler_address(), kHandlerCodeBytes);
  game_call<GameFn::lock_data_region>(kReplacedCriticalErrorOffset, kSavedVectorBytes);

  set_low_word(g_cpu.eax, kDosGetCriticalErrorVector);
  raise_dos_interrupt();
  wr32(kReplacedCriticalErrorOffset, g_cpu.ebx);
  wr16(kReplacedCriticalErrorSelector, g_cpu.es);

  // DOS takes the new vector from ds:edx, so ds must hold the code selector for this call.
  rt_load_segment(SegmentRegister::ds, g_cpu.cs);
  set_low_word(g_cpu.eax, kDosSetCriticalErrorVector);
  g_cpu.edx = handler_address();
  raise_dos_interrupt();
  restore_cpu_state_keeping_x87(caller);
}

void remove_critical_error_handler() {
  const std::uint32_t replaced = rd32(kReplacedCriticalErrorOffset);
  if (replaced == kNotInstalled) return;
  const GuestCpuState caller = g_cpu;
  // The offset was read above, since this mark overwrites it.
  wr32(kReplacedCriticalErrorOffset, kNotInstalled);

  rt_load_segment(SegmentRegister::ds, rd16(kReplacedCriticalErrorSelector));
  set_low_word(g_cpu.eax, kDosSetCriticalErrorVector);
  g_cpu.edx = replaced;
  raise_dos_interrupt();
  pop_segment(SegmentRegister::ds, caller.ds);  // the data region is found through ds

  game_call<GameFn::unlock_code_region>(handler_address(), kHandlerCodeBytes);
  game_call<GameFn::unlock_data_region>(kReplacedCriticalErrorOffset, kSavedVectorBytes);
  restore_cpu_state_keeping_x87(caller);
}

// With ah = 0x00 the answer 3 goes into al and the handler returns; with ah = 0x80 it jumps on, so
// the earlier handler gives the answer.
void critical_error_handler() {
  if ((high_byte(g_cpu.eax) & kNotADiskError) == 0) {
    set_low_byte(g_cpu.eax, kFailAnswer);
    return;
  }
  leave_by_jump(rd32(kReplacedCriticalErrorOffset));
}
