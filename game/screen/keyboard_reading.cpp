/*
 * Takes key words from the BIOS ring and reports keypad keys, as the reading side of state that
 * the keyboard interrupt handler writes. Reading moves only the ring's head while the handler
 * moves only its tail, so neither undoes the other's step.
 */
#include "game/screen/keyboard_reading.h"

#include "game/screen/keyboard_state.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint8_t kWaitForKey = 0;
constexpr std::uint8_t kTestForKey = 1;
constexpr unsigned kKeypadKeys = 13;
constexpr std::uint8_t kKeyListEnd = 0xFF;

bool key_waiting() { return rd16(kBiosKeyboardHead) != rd16(kBiosKeyboardTail); }

}  // namespace

std::uint32_t read_key(std::uint32_t mode) {
  switch (static_cast<std::uint8_t>(mode)) {
    case kWaitForKey: break;
    case kTestForKey: return key_waiting() ? 1 : 0;
    default: return rd8(kBiosShiftFlags);
  }
  while (!key_waiting()) rt_poll_while_waiting();
  const std::uint16_t head = rd16(kBiosKeyboardHead);
  const std::uint16_t key_word = rd16(kBiosArea + head);
  wr16(kBiosKeyboardHead, next_ring_offset(head));
  return key_word;
}

void start_keypad_tracking() {
  wr32(kHeldKeypadMask, 0);
  wr32(kPressedKeypadMask, 0);
  wr16(kKeypadTracking, 1);
}

void stop_keypad_tracking() { wr16(kKeypadTracking, 0); }

std::uint32_t held_keypad_keys() {
  // A key still held is listed at every call, a key let go since the last one just once.
  const std::uint32_t keys = rd32(kPressedKeypadMask) | rd32(kHeldKeypadMask);
  wr32(kPressedKeypadMask, 0);
  if (keys == 0) return 0;
  std::uint32_t entry = kKeypadKeyList;
  // Bits 0 and 2 give 71, 73 and FFh; all 13 keys fill 14 bytes, up to 559758h, where the saved
  // lock bits begin.
  for (unsigned k = 0; k < kKeypadKeys; ++k)
    if ((keys >> k & 1) != 0) wr8(entry++, static_cast<std::uint8_t>(kFirstKeypadCode + k));
  wr8(entry, kKeyListEnd);
  return kKeypadKeyList;
}
