#include "game/crt/console_input.h"

#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"

namespace {

constexpr std::uint32_t kReadKeyWithoutEcho = 0x0700;

}  // namespace

std::int32_t crt_getch() {
  ServiceRegisters registers{.eax = kReadKeyWithoutEcho};
  crt_dos_service(registers);
  return low_byte(registers.eax);
}
