#include "runtime/machine/game_fatal_error.h"

#include <string>

#include "runtime/machine/running_game_functions.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

struct GameFatalError {
  bool reported = false;
  bool quitting = false;
  bool told = false;
  std::string message;
};

GameFatalError g_report;
std::string g_quit_place;

constexpr unsigned kEmptyReportFunctions = 4;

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

// A report whose message is empty (its text lies in the game's data, which
// a foreign or damaged image leaves blank, and which the game leaves empty
// for some quits) says what ended the game: for a quit, where the player
// quit; for an error, the game functions that made the report.
std::string empty_message_report(bool quitting) {
  if (quitting) {
    return g_quit_place.empty() ? "the player quit the game"
                                : "the player quit the game from " + g_quit_place;
  }
  std::string text = "the game stopped with a fatal error that has no message";
  const char* separator = ", in ";
  unsigned named = 0;
  for (const GameFunctionFrame* frame = g_current_game_function;
       frame != nullptr && named < kEmptyReportFunctions; frame = frame->outer, ++named) {
    text += separator;
    text += game_function_info(frame->self).name;
    separator = " <- ";
  }
  return text;
}

}  // namespace

bool rt_game_fatal_error(std::uint32_t message, bool quitting) {
  std::string text = read_message(message);
  if (text.empty()) text = empty_message_report(quitting);
  rt_log_printf("%s: %s\n", quitting ? "game quit" : "game fatal", text.c_str());
  // Where the error came from: the calls on the guest stack and the game
  // functions being run.
  if (!quitting && guest_memory_ready()) rt_log_backtrace("fatal");
  if (g_report.reported) return false;
  g_report = {true, quitting, false, text};
  return true;
}

void rt_note_player_quit(const char* place) { g_quit_place = place; }

void rt_tell_user_of_game_fatal_error() {
  if (!g_report.reported || g_report.quitting || g_report.told) return;
  rt_tell_user_of_fatal_error(g_report.message.c_str());
  g_report.told = true;
}

int rt_program_exit_status(int exit_code) {
  if (!g_report.reported || g_report.quitting) return exit_code;
  rt_tell_user_of_game_fatal_error();
  return exit_code != 0 ? exit_code : 1;
}

void reset_game_fatal_error() {
  g_report = {};
  g_quit_place.clear();
}
