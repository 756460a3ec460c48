// The entry of merix and the runner of the guest program.
#pragma once

#include <cstdint>
#include <string>

// DOS function 4Ch (and the game's exit) unwinds to the program runner with
// this exception; only the runner catches it.
struct GuestProgramExit {
  std::uint8_t code;
};

// What the command line asks for.
struct CommandLine {
  std::string game_root;
  std::uint32_t state = 1;
};

// Reads `--root <dir>` and `--state <hex>`; anything else is skipped.
// `default_root` stands when `--root` does not.
CommandLine parse_command_line(int argc, const char* const* argv,
                               const std::string& default_root);

// The program's main function; returns the guest program's exit code. With
// MX_ENTERED set, it writes the list of the registry entries that the run
// entered to the file that the variable names, once the program has ended.
int rt_main(int argc, char** argv);

int rt_run_game(std::uint32_t state);

// Runs the named guest program ("MERIX", any case) with a command tail;
// returns its exit status (`rt_program_exit_status` of its exit code).
int rt_run_program(const char* name, const char* tail);

// Descriptor table, memory pointers and the extender's heap, BIOS data area,
// both interrupt vector tables, the timer's periods, the keyboard interrupt
// ring, the poll's re-entry guard, the report of a game fatal error and the
// guest program's host-side records (its run-time library's heap, streams and
// exit routines) and the marks of the entries entered to their start values.
void rt_reset_machine();

// DOS function 4Ch: ends the guest program with `code`. Never returns.
[[noreturn]] void rt_exit_guest_program(std::uint8_t code);
