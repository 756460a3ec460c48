/*
 * Keeps what game code reports in g_service_fakes, both as the raw argument words and as text
 * copied byte by byte from guest memory during the call. The fakes only append, so entries of the
 * same index in the paired lists belong to one call.
 */
#include "tests/game/support/shell_service_fakes.h"

#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"

ShellServiceFakes g_service_fakes;

namespace {

// Like printf, takes as many words after the format as the format converts.
void fake_debug_printf(std::uint32_t format) {
  std::vector<std::uint32_t> words{format};
  std::string text;
  for (std::uint32_t at = format; rd8(at) != 0; ++at) text += static_cast<char>(rd8(at));
  g_service_fakes.print_formats.push_back(text);
  const std::uint32_t first_value = g_cpu.esp + 8;  // above the return address and format
  for (std::uint32_t at = format; rd8(at) != 0; ++at) {
    if (rd8(at) != '%') continue;
    if (rd8(at + 1) == '%') {
      ++at;
      continue;
    }
    // words already holds the format, hence the - 1: for "%d of %d" the values come from esp + 8
    // and esp + 12.
    words.push_back(rd32(first_value + 4 * static_cast<std::uint32_t>(words.size() - 1)));
  }
  g_service_fakes.prints.push_back(words);
}

void fake_fatal_error(std::uint32_t code, std::uint32_t message, std::uint32_t extra) {
  g_service_fakes.fatals.push_back({code, message, extra});
  std::string text;
  for (std::uint32_t at = message; message != 0 && rd8(at) != 0; ++at)
    text += static_cast<char>(rd8(at));
  g_service_fakes.fatal_messages.push_back(text);
  // Thrown last, so the call is already recorded. The exit carries only the low byte of the code:
  // 0x102 leaves as 2, while fatals keeps 0x102.
  if (!g_service_fakes.fatal_returns) throw GuestProgramExit{static_cast<std::uint8_t>(code)};
}

constexpr std::array kServiceFakes = {
    GameBinding{GameFn::debug_printf, &game_function<&fake_debug_printf>},
    GameBinding{GameFn::fatal_error, &game_function<&fake_fatal_error>},
};

}  // namespace

std::span<const GameBinding> shell_service_fake_bindings() { return kServiceFakes; }
