// The runtime's log (merix.log), fatal errors and the exits that game
// functions take from states they cannot continue from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Window;

// Opens the log for writing, truncating it. When the file cannot be opened
// nothing is ever logged.
void rt_log_open(const std::string& path);

// printf-style text into the log, flushed after every call.
void rt_log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line for the user as well as the log: logged as "<topic>: <text>" and
// written to stderr as "merix: <text>", for a user who started merix from a
// terminal.
void rt_log_and_tell_user(const char* topic, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The longest message of a fatal error; a longer one is cut.
inline constexpr std::size_t kLongestFatalMessage = 1023;

// Logs the message, the guest registers, 16 stack words and the game
// functions being run, tells the user (rt_tell_user_of_fatal_error) and ends
// the process with exit code 1.
[[noreturn]] void rt_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for a failure before the guest program starts (the machine or the
// window cannot be made, its executable is refused): the message alone is
// logged, without the registers and stack words, which hold nothing yet.
[[noreturn]] void rt_fatal_before_start(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Writes the message as one line "merix: <message>" to stderr and shows it in
// an error box over the game window (not with MX_HIDDEN).
void rt_tell_user_of_fatal_error(const char* message);

// The error box: SDL's simple message box, unless a test puts a function of
// its own in its place (null puts SDL's back).
using ErrorBoxFunction = int (*)(std::uint32_t flags, const char* title, const char* message,
                                 SDL_Window* parent);
void set_error_box_function(ErrorBoxFunction function);

// From now on SIGTERM and SIGINT end the program at once, also while an error
// box waits for the user: the log gets "ended by signal <n>" and is closed,
// and the exit status is 128 + n. While the guest program runs, the first
// one ends it at the next poll instead (rt_end_program_if_requested), and a
// second one at once.
void rt_end_on_termination_signals();

// One line of the guest return addresses found on the guest stack, then,
// while game functions run, one line of them (innermost first, at most 12):
// their guest entry addresses and names.
void rt_log_backtrace(const char* label);

// The guest range [start, end) of the executable's code object: backtraces
// accept return addresses only inside it.
void rt_set_code_range(std::uint32_t start, std::uint32_t end);

// A game function reached an instruction it does not carry out; it goes on as
// if the instruction had no effect. Logged for the first 200 calls.
void rt_report_unimplemented(std::uint32_t site, const char* instruction);

[[noreturn]] void rt_fail_fell_off_block(std::uint32_t site);
[[noreturn]] void rt_fail_noreturn_returned(std::uint32_t site);
[[noreturn]] void rt_fail_divide_error(std::uint32_t site);
