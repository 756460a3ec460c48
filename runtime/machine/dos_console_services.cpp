#include "runtime/machine/dos_console_services.h"

#include <algorithm>
#include <cstring>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/log.h"
#include "runtime/platform/guest_address_space.h"

namespace {

constexpr std::uint8_t kReadWithoutWait = 0xFF;
constexpr std::uint8_t kKeyWaiting = 0xFF;
constexpr char kStringEnd = '$';


// Host text that may hold NUL characters: runs between them go out as
// strings, each NUL as a character of its own.
void log_bytes(const char* text, std::size_t length) {
  const char* const end = text + length;
  while (text < end) {
    const auto* nul =
        static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(end - text)));
    const char* const run_end = nul == nullptr ? end : nul;
    if (run_end > text) rt_log_printf("%.*s", static_cast<int>(run_end - text), text);
    if (nul == nullptr) return;
    rt_log_printf("%c", '\0');
    text = nul + 1;
  }
}

// Walks guest text block by block, committing each block before it is read;
// with `stop` set, ends before the first such character.
void log_guest_text_until(std::uint32_t address, std::uint64_t length, const char* stop) {
  while (length > 0) {
    std::uint64_t chunk = std::min<std::uint64_t>(length, kGuestCommitBlock);
    guest_commit_range(address, chunk);
    const char* text = reinterpret_cast<const char*>(guest_ptr(address));
    const void* found = stop == nullptr ? nullptr : std::memchr(text, *stop, chunk);
    if (found != nullptr)
      chunk = static_cast<std::uint64_t>(static_cast<const char*>(found) - text);
    log_bytes(text, chunk);
    if (found != nullptr) return;
    address += static_cast<std::uint32_t>(chunk);
    length -= chunk;
  }
}

}  // namespace

void dos_log_guest_text(std::uint32_t address, std::uint64_t length) {
  log_guest_text_until(address, length, nullptr);
}

void dos_read_key() {
  std::uint16_t key = 0;
  rt_read_key(key, true);
  set_low_byte(g_cpu.eax, low_byte(key));
}

void dos_write_character() { rt_log_printf("%c", low_byte(g_cpu.edx)); }

void dos_direct_console() {
  if (low_byte(g_cpu.edx) != kReadWithoutWait) {
    dos_write_character();
    return;
  }
  std::uint16_t key = 0;
  const bool got_key = rt_read_key(key, false) != 0;
  set_low_byte(g_cpu.eax, got_key ? low_byte(key) : 0);
  g_cpu.ZF = got_key ? 0 : 1;
}

// The text ends at '$', or at the end of guest memory when it has none.
void dos_write_string() {
  const std::uint32_t start = rt_ds_linear(g_cpu.edx);
  log_guest_text_until(start, kGuestSpaceSize - start, &kStringEnd);
}

void dos_input_status() { set_low_byte(g_cpu.eax, rt_key_available() != 0 ? kKeyWaiting : 0); }
