#include "game/pictures/picture_keys.h"

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr unsigned kKeyboardBiosInterrupt = 0x16;
constexpr std::uint32_t kReadKeyFunction = 0x0000;  // waits for a key and takes it
constexpr std::uint32_t kTestKey = 0x0100;  // zero flag clear while a key waits

void keyboard_service(std::uint32_t function) {
  set_low_word(g_cpu.eax, static_cast<std::uint16_t>(function));
  rt_software_interrupt(kKeyboardBiosInterrupt, current_caller_address());
}

bool key_available() {
  keyboard_service(kTestKey);
  return g_cpu.ZF == 0;
}

std::uint32_t read_key_word() {
  keyboard_service(kReadKeyFunction);
  return low_word(g_cpu.eax);
}

// Reads keys while they wait; the last key word, or `key` when none waits.
std::uint32_t drain_keys(std::uint32_t key) {
  while (key_available()) key = read_key_word();
  return key;
}

}  // namespace

std::uint32_t picture_wait_key() {
  std::uint32_t key = 0;
  // The BIOS's own wait keeps the timer and the picture going until a key
  // comes.
  while (key == 0) key = drain_keys(read_key_word());
  return key;
}

std::uint32_t picture_poll_key() { return key_available() ? drain_keys(0) : 0; }
