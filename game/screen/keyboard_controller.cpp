/*
 * Sends bytes to the keyboard and switches its lock keys off and on again, working through the
 * controller's ports and the BIOS data area. Each port write first waits for room in the
 * controller. A byte for the keyboard then waits for the acknowledge bit, which this code only
 * clears and reads, so a keyboard interrupt handler has to set it. Turning the locks off leaves
 * the old lock and LED bits in guest memory, where the restoring routine finds them.
 */
#include "game/screen/keyboard_controller.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/keyboard_state.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint16_t kControllerCommand = 0x64;  // status when read
constexpr std::uint8_t kInputBufferFull = 0x02;
constexpr std::uint32_t kStatusReads = 0x10000;
constexpr std::uint8_t kDisableKeyboard = 0xAD;
constexpr std::uint8_t kEnableKeyboard = 0xAE;
constexpr std::uint8_t kSetLeds = 0xED;
constexpr std::uint8_t kLedsOff = 0x00;

constexpr std::uint8_t kLockFlags = 0x70;  // Scroll, Num and Caps Lock
constexpr std::uint8_t kLedBits = 0x07;
constexpr std::uint8_t kAcknowledged = 0x10;
constexpr std::uint8_t kTransmitError = 0x80;
// Clears the acknowledge, resend and error bits.
constexpr std::uint8_t kCommandAnswerMask = 0x4F;
constexpr std::uint8_t kLocksOff = 0xFF;

constexpr unsigned kSendAttempts = 3;
constexpr std::uint32_t kAcknowledgeTicks = 2;

// Waits, as a polled loop, until the keyboard acknowledges or the BIOS tick
// count reaches `kAcknowledgeTicks` ticks from now.
bool acknowledged_in_time() {
  const std::uint32_t deadline = rd32(kBiosTickCount) + kAcknowledgeTicks;
  for (;;) {
    if ((rd8(kBiosKeyboardStatus) & kAcknowledged) != 0) return true;
    // The signed difference stays right when the count wraps: from FFFFFFFFh the deadline is
    // 00000001h and the first difference is -2, so the wait goes on.
    if (static_cast<std::int32_t>(rd32(kBiosTickCount) - deadline) >= 0) return false;
    rt_poll_if_requested();
  }
}

void command_controller(std::uint8_t command) {
  game_call<GameFn::kbc_wait_ready>();
  port_out(kControllerCommand, command);
}

void send_to_keyboard(std::uint8_t byte) {
  set_low_byte(g_cpu.eax, byte);
  game_call<GameFn::keyboard_send_byte>();
}

// Sets the keyboard's LEDs with the keyboard interface disabled meanwhile.
void set_keyboard_leds(std::uint8_t leds) {
  command_controller(kDisableKeyboard);
  // EDh makes the keyboard take the next byte as its LED bits, so these two sends must follow each
  // other.
  send_to_keyboard(kSetLeds);
  send_to_keyboard(leds);
  command_controller(kEnableKeyboard);
}

}  // namespace

void kbc_wait_ready() {
  KeptRegisters kept;
  std::uint32_t reads_left = kStatusReads;
  bool full = false;
  do {
    full = (port_in(kControllerCommand) & kInputBufferFull) != 0;
    --reads_left;
  } while (full && reads_left != 0);
  kept.answer(&RoutineRegisters::ecx, reads_left);
  // ZF tells apart two cases that both answer ecx = 0: the buffer was empty at the last read
  // (set), or stayed full throughout (clear).
  g_cpu.ZF = full ? 0 : 1;
}

void keyboard_send_byte() {
  KeptRegisters kept;
  const std::uint8_t byte = low_byte(kept.entry().eax);
  bool sent = false;
  for (unsigned attempt = 0; attempt < kSendAttempts && !sent; ++attempt) {
    // An acknowledgement left from an earlier byte would otherwise end the wait at once.
    wr8(kBiosKeyboardStatus, rd8(kBiosKeyboardStatus) & kCommandAnswerMask);
    game_call<GameFn::kbc_wait_ready>();
    port_out(kKeyboardData, byte);
    sent = acknowledged_in_time();
  }
  if (!sent) wr8(kBiosKeyboardStatus, rd8(kBiosKeyboardStatus) | kTransmitError);
  kept.answer(&RoutineRegisters::eax,
              (kept.entry().eax & 0xFFFF0000u) | std::uint32_t{byte} << 8 | byte);
}

void keyboard_locks_off() {
  const KeptRegisters kept;
  const std::uint8_t locks = rd8(kBiosShiftFlags) & kLockFlags;
  if (locks == 0) {
    wr8(kLocksTurnedOff, 0);
    return;
  }
  // A word write: it also clears the byte after the flags, and Shift, Ctrl and Alt go with the
  // lock bits.
  wr16(kBiosShiftFlags, 0);
  wr8(kLocksTurnedOff, kLocksOff);
  wr8(kSavedLockBits, locks);
  const std::uint8_t status = rd8(kBiosKeyboardStatus);
  wr8(kBiosKeyboardStatus, status & ~kLedBits);
  wr8(kSavedLedBits, status & kLedBits);
  set_keyboard_leds(kLedsOff);
}

void keyboard_locks_restore() {
  const KeptRegisters kept;
  // When the locks were found off the mark is 0, and the saved bits may then be stale.
  if (rd8(kLocksTurnedOff) != kLocksOff) return;
  const std::uint8_t leds = rd8(kSavedLedBits);
  wr8(kBiosKeyboardStatus, (rd8(kBiosKeyboardStatus) & ~kLedBits) | leds);
  wr8(kBiosShiftFlags, rd8(kSavedLockBits));
  set_keyboard_leds(leds);
}
