#include "game/crt/console_input.h"

#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"

namespace {

// The keyboard BIOS's read, which answers the scan code with the character.
constexpr std::uint32_t kReadKey = 0x0000;

std::uint8_t g_waiting_scan_code = 0;  // of an extended key, for the next call

}  // namespace

std::int32_t crt_getch() {
  if (g_waiting_scan_code != 0) {
    const std::uint8_t scan_code = g_waiting_scan_code;
    g_waiting_scan_code = 0;
    return scan_code;
  }
  ServiceRegisters registers{.eax = kReadKey};
  crt_keyboard_service(registers);
  const std::uint8_t character = low_byte(registers.eax);
  if (character == 0) g_waiting_scan_code = high_byte(registers.eax);
  return character;
}

void crt_reset_console_input() { g_waiting_scan_code = 0; }
