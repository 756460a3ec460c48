/*
 * Takes over the keyboard and Ctrl-C vectors, and turns the bytes the keyboard sends into shift
 * flags, key words in the BIOS ring or bits in the keypad masks. On an interrupt the byte passes
 * through take_keyboard_byte, which picks among these uses, and is then acknowledged. The replaced
 * handlers' offsets in guest memory double as the record of what is installed, so installation and
 * removal both go by them.
 */
#include "game/screen/keyboard_handler.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/keyboard_state.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kKeyboardClear = 0x80;  // bit 7 of port 61h, pulsed

constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kExtendedPrefix = 0xE0;
constexpr std::uint8_t kLastKnownCode = 83;

constexpr std::uint8_t kLeftShiftCode = 42;
constexpr std::uint8_t kRightShiftCode = 54;
constexpr std::uint8_t kCtrlCode = 29;
constexpr std::uint8_t kAltCode = 56;
constexpr std::uint8_t kRightShiftFlag = 0x01;
constexpr std::uint8_t kLeftShiftFlag = 0x02;
constexpr std::uint8_t kCtrlFlag = 0x04;
constexpr std::uint8_t kAltFlag = 0x08;
constexpr std::uint8_t kShiftFlags = kRightShiftFlag | kLeftShiftFlag;

constexpr std::uint8_t kKeyboardVectorNumber = 0x09;
constexpr std::uint8_t kCtrlBreakVector = 0x23;

// Both handlers' code from the keyboard handler's entry, and the data the
// keyboard handler reads: the replaced keyboard handler up to both tables.
constexpr std::uint32_t kKeyboardHandlerCodeBytes = 276;
// From 5595E6h, 354 bytes end at 559748h, just past the second table of 84 words.
constexpr std::uint32_t kHandlerDataBytes = 354;

std::uint32_t keyboard_handler_address() { return guest_address_of(GameFn::keyboard_irq_handler); }

// The shift-flag bit that a Shift, Ctrl or Alt key keeps; 0 for other keys.
std::uint8_t shift_flag_of(std::uint8_t code) {
  switch (code) {
    case kRightShiftCode: return kRightShiftFlag;
    case kLeftShiftCode: return kLeftShiftFlag;
    case kCtrlCode: return kCtrlFlag;
    case kAltCode: return kAltFlag;
    default: return 0;
  }
}

void track_keypad_key(std::uint8_t code, bool make) {
  // Code 71 is bit 0 and code 83 is bit 12; the caller lets no other codes through, which keeps
  // the shift in range.
  const std::uint32_t bit = 1u << (code - kFirstKeypadCode);
  const std::uint32_t held = rd32(kHeldKeypadMask);
  const std::uint32_t now_held = make ? held | bit : held & ~bit;
  wr32(kHeldKeypadMask, now_held);
  // Held keys gather here until held_keypad_keys clears the mask, so a key pressed and let go
  // between two calls still shows.
  wr32(kPressedKeypadMask, rd32(kPressedKeypadMask) | now_held);
}

void keep_shift_flag(std::uint8_t flag, bool make) {
  const std::uint8_t flags = rd8(kBiosShiftFlags);
  wr8(kBiosShiftFlags, static_cast<std::uint8_t>(make ? flags | flag : flags & ~flag));
}

// Stores the key word at the ring's tail unless the ring is full.
void store_key_word(std::uint16_t key_word) {
  const std::uint16_t tail = rd16(kBiosKeyboardTail);
  const std::uint16_t next = next_ring_offset(tail);
  // One slot stays free, since equal offsets mean empty: with the tail at 3Ch and the head at 1Eh,
  // a new key is dropped.
  if (next == rd16(kBiosKeyboardHead)) return;
  wr16(kBiosArea + tail, key_word);
  // The tail moves last, so key_waiting sees the word only once it is stored.
  wr16(kBiosKeyboardTail, next);
}

void take_keyboard_byte(std::uint8_t byte) {
  const std::uint8_t previous = rd8(kScanCodeHistory);
  wr16(kScanCodeHistory, static_cast<std::uint16_t>(previous << 8 | byte));
  const auto code = static_cast<std::uint8_t>(byte & ~kBreakBit);
  const bool make = (byte & kBreakBit) == 0;
  // The limit also bounds the table index and the keypad bit below. E0h without its top bit is 96
  // and the acknowledge byte FAh is 122, so both stop here, yet stay in the history for the next
  // byte.
  if (code > kLastKnownCode) return;  // prefixes, the controller's answers, keys above 83
  if (rd16(kKeypadTracking) != 0 && code >= kFirstKeypadCode) return track_keypad_key(code, make);
  if (const std::uint8_t flag = shift_flag_of(code); flag != 0) {
    // Extended keys send an extra Shift make or break behind E0h.
    if ((flag & kShiftFlags) != 0 && previous == kExtendedPrefix) return;
    return keep_shift_flag(flag, make);
  }
  if (!make) return;
  const std::uint32_t table =
      (rd8(kBiosShiftFlags) & kShiftFlags) != 0 ? kShiftedKeyWords : kUnshiftedKeyWords;
  // Code 30 reads 60 bytes into its table: at 559634h, or at 5596DCh with Shift.
  const std::uint16_t key_word = rd16(table + 2 * code);
  if (key_word != 0) store_key_word(key_word);
}

void acknowledge_keyboard_byte() {
  const std::uint8_t control = port_in(kSystemControl);
  // Raising and lowering bit 7 tells the keyboard port that the byte was taken; the port's other
  // bits are written back as read.
  port_out(kSystemControl, static_cast<std::uint8_t>(control | kKeyboardClear));
  port_out(kSystemControl, static_cast<std::uint8_t>(control & ~kKeyboardClear));
  end_of_interrupt();
}

// int 21h AH=35h: the vector's handler as cx = selector, ebx = offset.
void read_vector(std::uint8_t vector, std::uint32_t offset_address,
                 std::uint32_t selector_address) {
  set_high_byte(g_cpu.eax, kDosGetVector);
  set_low_byte(g_cpu.eax, vector);
  raise_dos_interrupt();
  wr32(offset_address, g_cpu.ebx);
  wr16(selector_address, g_cpu.es);
}

// int 21h AH=25h with ds:edx = selector:offset; ds is put back.
void set_vector(std::uint8_t vector, std::uint16_t selector, std::uint32_t offset) {
  const std::uint16_t kept_ds = g_cpu.ds;
  rt_load_segment(SegmentRegister::ds, selector);
  set_high_byte(g_cpu.eax, kDosSetVector);
  set_low_byte(g_cpu.eax, vector);
  g_cpu.edx = offset;
  raise_dos_interrupt();
  pop_segment(SegmentRegister::ds, kept_ds);
}

// The replaced handler's offset, marking it given back; true when there was
// one.
bool take_replaced_handler(std::uint32_t offset_address, std::uint32_t& offset) {
  offset = rd32(offset_address);
  wr32(offset_address, kHandlerNotInstalled);
  return offset != kHandlerNotInstalled;
}

}  // namespace

void install_keyboard() {
  const KeptRegisters kept;
  wr16(kScanCodeHistory, 0);
  // Installing twice would record the game's own handler as the replaced one and lose the real
  // one.
  if (rd32(kReplacedKeyboardOffset) != kHandlerNotInstalled ||
      rd32(kReplacedCtrlBreakOffset) != kHandlerNotInstalled)
    return;
  // Done while the replaced handler still has the vector: the LED bytes wait for the acknowledge
  // bit, which keyboard_irq_handler does not set.
  game_call<GameFn::keyboard_locks_off>();
  // The handler may interrupt code running with another ds, so the selector it loads is stored
  // before the vector is set.
  wr16(kKeyboardDataSelector, kept.entry().ds);
  wr16(kKeypadTracking, 0);
  game_call<GameFn::lock_code_region>(keyboard_handler_address(), kKeyboardHandlerCodeBytes);
  game_call<GameFn::lock_data_region>(kReplacedKeyboardOffset, kHandlerDataBytes);

  read_vector(kCtrlBreakVector, kReplacedCtrlBreakOffset, kReplacedCtrlBreakSelector);
  set_vector(kCtrlBreakVector, g_cpu.cs, guest_address_of(GameFn::ctrl_break_handler));
  read_vector(kKeyboardVectorNumber, kReplacedKeyboardOffset, kReplacedKeyboardSelector);
  set_vector(kKeyboardVectorNumber, g_cpu.cs, keyboard_handler_address());
}

void remove_keyboard() {
  const KeptRegisters kept;
  wr16(kKeypadTracking, 0);
  unsigned restored = 0;
  std::uint32_t offset = 0;
  if (take_replaced_handler(kReplacedKeyboardOffset, offset)) {
    set_vector(kKeyboardVectorNumber, rd16(kReplacedKeyboardSelector), offset);
    ++restored;
    // Comes only after the vector is given back, as this too waits for the acknowledge bit.
    game_call<GameFn::keyboard_locks_restore>();
  }
  if (take_replaced_handler(kReplacedCtrlBreakOffset, offset)) {
    set_vector(kCtrlBreakVector, rd16(kReplacedCtrlBreakSelector), offset);
    ++restored;
  }
  // With no replaced handler on record there is no installation to undo, so the regions are left
  // alone.
  if (restored == 0) return;
  game_call<GameFn::unlock_code_region>(keyboard_handler_address(), kKeyboardHandlerCodeBytes);
  game_call<GameFn::unlock_data_region>(kReplacedKeyboardOffset, kHandlerDataBytes);
}

void keyboard_irq_handler() {
  const GuestCpuState interrupted = g_cpu;
  rt_load_segment(SegmentRegister::ds, rd16(kKeyboardDataSelector));
  take_keyboard_byte(port_in(kKeyboardData));
  acknowledge_keyboard_byte();
  restore_cpu_state_keeping_x87(interrupted);
}

void ctrl_break_handler() {}
