#include "runtime/machine/game_fatal_error.h"

#include <string>

#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

struct GameFatalError {
  bool reported = false;
  bool quitting = false;
  std::string message;
};

GameFatalError g_report;

// Up to its NUL, the bound or the end of the guest space.
std::string read_message(std::uint32_t address) {
  const std::uint64_t limit = guest_length_within(address, kLongestFatalMessage);
  std::string text;
  for (std::uint32_t i = 0; i < limit; ++i) {
    const char c = static_cast<char>(rd8(address + i));
    if (c == '\0') break;
    text += c;
  }
  return text;
}

}  // namespace

bool rt_game_fatal_error(std::uint32_t message, bool quitting) {
  const std::string text = read_message(message);
  rt_log_printf("%s: %s\n", quitting ? "game quit" : "game fatal", text.c_str());
  if (g_report.reported) return false;
  g_report = {true, quitting, text};
  return true;
}

int rt_program_exit_status(int exit_code) {
  if (!g_report.reported || g_report.quitting) return exit_code;
  rt_tell_user_of_fatal_error(g_report.message.c_str());
  return exit_code != 0 ? exit_code : 1;
}

void reset_game_fatal_error() { g_report = {}; }
