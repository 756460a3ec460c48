// The runner of the guest program and the reset of the machine it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DOS function 4Ch (and the game's exit) unwinds to the program runner with
// this exception; only the runner catches it.
struct GuestProgramExit {
  std::uint8_t code;
};

// What the command line asks for.
struct CommandLine {
  std::string game_root;
  std::uint32_t state = 1;
  bool help = false;  // print the usage and end
  std::vector<std::string> ignored;  // the arguments skipped, in order
};

// Reads `--root <dir>` (or `--root=<dir>`), `--state <hex>` and `--help` (or
// `-h`); anything else is skipped, and so is `--root` or `--state` as the
// last argument, without its value. `default_root` stands when `--root` does
// not.
CommandLine parse_command_line(int argc, const char* const* argv,
                               const std::string& default_root);

// The line that tells the user of the arguments skipped ("" when none was):
// "merix: ignored: <argument>, ... (merix --help lists the options)".
std::string ignored_arguments_line(const CommandLine& line);

int rt_run_game(std::uint32_t state);

// Runs the named guest program ("MERIX", any case) with a command tail;
// returns its exit status (`rt_program_exit_status` of its exit code).
int rt_run_program(const char* name, const char* tail);

// Descriptor table, memory pointers and the extender's heap, BIOS data area,
// both interrupt vector tables, the timer's periods, the keyboard interrupt
// ring, the host window's events, the poll's re-entry guard, the report of a
// game fatal error and the guest program's host-side records (through the
// reset below) and the marks of the entries entered to their start values.
void rt_reset_machine();

// What puts the guest program's host-side records (its run-time library's
// heap, streams and exit routines) back as before the program starts, at
// every machine reset. The program that binds the game installs it with its
// binder; a program that binds no run-time library has none to reset.
using GameRecordsReset = void (*)();
void rt_set_game_records_reset(GameRecordsReset reset);

// DOS function 4Ch: ends the guest program with `code`. Never returns.
[[noreturn]] void rt_exit_guest_program(std::uint8_t code);

// The user closed the window: logged ("window closed"), and the next poll
// ends the guest program with code 0, as the game's own quit does.
void rt_request_program_end_on_close();

// Run by the poll, outside the handlers it calls: while the runner runs the
// guest program, ends it through rt_exit_guest_program when the window was
// closed (code 0) or a termination signal came (128 + its number, logged as
// "ended by signal <n>"), so that the runner returns and the program's own
// end follows. The runner defers the termination signals while it runs the
// guest program.
void rt_end_program_if_requested();
