#include "runtime/machine/bios_data.h"

#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The keyboard ring the game's own keyboard handler writes: offsets from 0x400
// of its first word and one past its last.
constexpr std::uint16_t kKeyboardRingStart = 0x001E;
constexpr std::uint16_t kKeyboardRingEnd = 0x003E;

}  // namespace

void reset_bios_data_area() {
  wr16(kBiosEquipmentWord, 0x0021);  // diskette present, 80x25 colour
  wr8(kBiosVideoMode, 3);
  wr16(kBiosColumns, 80);
  wr8(kBiosRowsMinusOne, 24);
  wr16(kBiosKeyboardHead, kKeyboardRingStart);
  wr16(kBiosKeyboardTail, kKeyboardRingStart);
  wr16(kBiosKeyboardStart, kKeyboardRingStart);
  wr16(kBiosKeyboardEnd, kKeyboardRingEnd);
}

void rt_bios_timer_tick() {
  wr32(kBiosTickCount, rd32(kBiosTickCount) + 1);
  if (is_vector_hooked(kUserTickVector)) rt_deliver_interrupt(rt_get_pm_vector(kUserTickVector));
}
