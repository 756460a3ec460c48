#include "runtime/machine/log.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/running_game_functions.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/termination_signals.h"

namespace {

std::FILE* g_log = nullptr;
int g_log_descriptor = -1;  // the log's file, for the signal handler
ErrorBoxFunction g_error_box = &SDL_ShowSimpleMessageBox;
std::uint32_t g_code_start = 0;
std::uint32_t g_code_end = 0;
unsigned g_unimplemented_reported = 0;

constexpr unsigned kUnimplementedReportLimit = 200;
constexpr unsigned kBacktraceScanDwords = 256;
constexpr unsigned kBacktraceMaxAddresses = 12;
constexpr std::uint8_t kNearCallOpcode = 0xE8;

__attribute__((format(printf, 1, 0))) void log_vprintf(const char* format, std::va_list args) {
  if (g_log == nullptr) return;
  std::vfprintf(g_log, format, args);
  std::fflush(g_log);
}

// The game functions being run, innermost first, which the stack scan cannot
// name: a call between game functions pushes the caller's entry address, and
// no call instruction stands before it. Nothing while none runs.
void log_running_game_functions(const char* label) {
  if (g_current_game_function == nullptr) return;
  rt_log_printf("  %s game functions:", label);
  unsigned printed = 0;
  for (const GameFunctionFrame* frame = g_current_game_function; frame != nullptr;
       frame = frame->outer) {
    if (printed == kBacktraceMaxAddresses) {
      rt_log_printf(" ...");
      break;
    }
    const GameFunctionInfo& info = game_function_info(frame->self);
    rt_log_printf(" %08x %s", info.guest_address, info.name);
    ++printed;
  }
  rt_log_printf("\n");
}

// The message on one line of stderr, for a user who started merix from a
// terminal or has no display for the box.
void report_on_stderr(const char* message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "merix: %s\n", line.c_str());
}

// Logs the message, with the guest registers, 16 stack words and the game
// functions being run when the guest program's state is worth reading, tells
// the user and ends the process with exit code 1.
[[noreturn]] void end_with_fatal_error(const char* message, bool with_machine_state) {
  rt_log_printf("FATAL: %s\n", message);
  if (with_machine_state) {
    const GuestCpuState& c = g_cpu;
    rt_log_printf(
        "regs: eax=%08x ecx=%08x edx=%08x ebx=%08x esp=%08x ebp=%08x esi=%08x edi=%08x\n",
        c.eax, c.ecx, c.edx, c.ebx, c.esp, c.ebp, c.esi, c.edi);
    if (guest_memory_ready()) {
      for (std::uint32_t offset = 0; offset < 0x40; offset += 4)
        rt_log_printf(" [esp+%02x]=%08x", offset, rd32(c.esp + offset));
    }
    rt_log_printf("\n");
    log_running_game_functions("fatal");
  }
  rt_tell_user_of_fatal_error(message);
  std::_Exit(1);
}

// Runs in a signal handler: only async-signal-safe calls.
void close_log_on_signal(int signal) {
  if (g_log_descriptor < 0) return;
  char line[32] = "ended by signal ";
  std::size_t length = std::strlen(line);
  char digits[12];
  std::size_t count = 0;
  for (unsigned value = static_cast<unsigned>(signal); count == 0 || value != 0; value /= 10)
    digits[count++] = static_cast<char>('0' + value % 10);
  while (count != 0) line[length++] = digits[--count];
  line[length++] = '\n';
  if (write(g_log_descriptor, line, length) < 0) {
    // Nothing more can be told: the process ends either way.
  }
  close(g_log_descriptor);
}

}  // namespace

void rt_log_open(const std::string& path) {
  if (g_log != nullptr) std::fclose(g_log);
  g_log = std::fopen(path.c_str(), "w");
  g_log_descriptor = g_log != nullptr ? fileno(g_log) : -1;
}

void rt_log_printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  log_vprintf(format, args);
  va_end(args);
}

void rt_log_and_tell_user(const char* topic, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list measuring;
  va_copy(measuring, args);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  rt_log_printf("%s: %s\n", topic, text.c_str());
  report_on_stderr(text.c_str());
}

namespace {

// A fatal error's message, formatted and cut to the longest the log takes.
struct FatalMessage {
  char text[kLongestFatalMessage + 1];
};

__attribute__((format(printf, 1, 0))) FatalMessage format_fatal_message(const char* format,
                                                                     std::va_list args) {
  FatalMessage message;
  std::vsnprintf(message.text, sizeof message.text, format, args);
  return message;
}

}  // namespace

void rt_fatal(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const FatalMessage message = format_fatal_message(format, args);
  va_end(args);
  end_with_fatal_error(message.text, true);
}

void rt_fatal_before_start(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const FatalMessage message = format_fatal_message(format, args);
  va_end(args);
  end_with_fatal_error(message.text, false);
}

void rt_tell_user_of_fatal_error(const char* message) {
  report_on_stderr(message);
  if (env_is_set("MX_HIDDEN")) return;
  // The box holds the program, which polls no more until the user answers.
  defer_termination_signals(false);
  g_error_box(SDL_MESSAGEBOX_ERROR, "Velmora", message, g_host_window.window());
}

void set_error_box_function(ErrorBoxFunction function) {
  g_error_box = function != nullptr ? function : &SDL_ShowSimpleMessageBox;
}

void rt_end_on_termination_signals() { end_process_on_termination_signals(&close_log_on_signal); }

void rt_set_code_range(std::uint32_t start, std::uint32_t end) {
  g_code_start = start;
  g_code_end = end;
}

void rt_log_backtrace(const char* label) {
  rt_log_printf("  %s backtrace:", label);
  unsigned printed = 0;
  for (unsigned i = 0; i < kBacktraceScanDwords && printed < kBacktraceMaxAddresses; ++i) {
    const std::uint32_t value = rd32(g_cpu.esp + 4 * i);
    if (value >= g_code_start && value < g_code_end &&
        rd8(value - 5) == kNearCallOpcode) {
      rt_log_printf(" %08x", value - 5);
      ++printed;
    }
  }
  rt_log_printf("\n");
  log_running_game_functions(label);
}

void rt_report_unimplemented(std::uint32_t site, const char* instruction) {
  if (g_unimplemented_reported >= kUnimplementedReportLimit) return;
  ++g_unimplemented_reported;
  rt_log_printf("unimplemented instruction at %08x: %s\n", site, instruction);
}

void rt_fail_fell_off_block(std::uint32_t site) {
  rt_fatal("fell off the end of a block at %08x", site);
}

void rt_fail_noreturn_returned(std::uint32_t site) {
  rt_fatal("noreturn call returned at %08x", site);
}

void rt_fail_divide_error(std::uint32_t site) { rt_fatal("divide error at %08x", site); }
