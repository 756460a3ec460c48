/*
 * Finds a variable in the guest program's environment and returns the address of its value within
 * that block, not a copy. A DOS call gives the program segment prefix, whose environment selector
 * gives the strings to walk.
 */
#include "game/crt/environment.h"

#include <string>

#include "game/crt/guest_text.h"
#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kProgramSegment = 0x6200;
constexpr std::uint32_t kEnvironmentSelectorOffset = 0x2C;

}  // namespace

// The search stays inside the environment segment, so a block without its
// closing empty string ends at the segment's limit.
std::uint32_t crt_getenv(std::uint32_t name) {
  const std::string wanted = read_guest_text(name) + "=";
  // An empty name leaves just "=", which names no variable.
  if (wanted.size() == 1) return 0;
  ServiceRegisters registers{.eax = kProgramSegment};
  crt_dos_service(registers);
  const std::uint32_t prefix = rt_selector_base(low_word(registers.ebx));
  const std::uint16_t environment = rd16(prefix + kEnvironmentSelectorOffset);
  const std::uint32_t start = rt_selector_base(environment);
  // The limit is the segment's last valid offset, so one more gives the exclusive end.
  const std::uint32_t end = start + rt_segment_limit(environment) + 1;
  for (std::uint32_t entry = start; entry < end && rd8(entry) != 0;) {
    const std::uint32_t length = guest_text_length(entry, end - entry);
    if (read_guest_text(entry, length).starts_with(wanted))
      return entry + static_cast<std::uint32_t>(wanted.size());
    entry += length + 1;
  }
  return 0;
}
