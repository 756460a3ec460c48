/*
 * Parses the command line, carries out the action it names and turns the result into an exit code.
 * A refused command line and the help return before the log is opened, so neither replaces an
 * older log. Installing takes the defaults, lays the switches over them, then hands the options to
 * the window or straight to do_install; uninstalling first picks a prompt.
 */
#include "setup/core/setup_main.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "setup/core/command_line.h"
#include "setup/core/console_prompt.h"
#include "setup/core/default_source.h"
#include "setup/core/install.h"
#include "setup/core/setup_log.h"
#include "setup/core/uninstall_stages.h"
#include "setup/platform/running_program.h"
#include "setup/platform/xdg_dirs.h"

namespace {

// The exit code for a command line that setup does not understand.
constexpr int kRefusedCommandLine = 2;

void open_log() {
  // fopen creates no folders, so the log's folder has to exist first.
  make_private_dirs(setup_log_path().parent_path());
  setup_log_open(setup_log_path());
  setup_log("setup started");
}

SetupOptions default_options() {
  SetupOptions options;
  options.cd = default_disc_source(running_program_path().parent_path());
  options.dir = default_install_folder().string();
  setup_log("defaults: cd '%s' dir '%s'", options.cd.c_str(), options.dir.c_str());
  return options;
}

// Shortcuts can only be switched off here; a folder given on the command line replaces the
// default, and one left out keeps it.
void apply_switches(const CommandLine& line, SetupOptions& options) {
  if (line.no_desktop) options.desktop_shortcut = false;
  if (line.no_start_menu) options.start_menu_shortcut = false;
  if (line.cd) options.cd = *line.cd;
  if (line.dir) options.dir = *line.dir;
  options.force = line.force;
}

// Uninstalling asks and tells in message boxes on a display, on the terminal
// without one, and not at all (but for warnings) with /quiet.
int uninstall(const CommandLine& line, SetupFrontEnd& front_end) {
  QuietPrompt quiet;
  TerminalPrompt terminal(stdin, stdout, stderr, isatty(STDIN_FILENO) != 0);
  // /quiet is tested first, so no display is opened then; message_boxes is reached only after
  // open_display succeeded.
  UserPrompt& prompt = line.quiet                 ? quiet
                       : front_end.open_display() ? front_end.message_boxes()
                                                  : terminal;
  // The first way in removes the installation that the running program lies in, the second the
  // folder named on the command line.
  if (line.action == SetupAction::uninstall)
    return uninstall_after_asking(running_program_path().parent_path(), prompt);
  return uninstall_at_once(line.uninstall_folder, prompt);
}

int run(const CommandLine& line, SetupFrontEnd& front_end) {
  if (line.refused_argument) {
    std::fprintf(stderr, "setup: %s\n\n%s", refusal_text(line).c_str(), setup_usage());
    return kRefusedCommandLine;
  }
  switch (line.action) {
    case SetupAction::help:
      std::fputs(setup_usage(), stdout);
      return 0;
    case SetupAction::uninstall:
    case SetupAction::uninstall_second:
      open_log();
      return uninstall(line, front_end);
    case SetupAction::install:
      break;
  }

  open_log();
  SetupOptions options = default_options();
  apply_switches(line, options);
  if (!line.silent) {
    if (front_end.open_display()) return front_end.run_window(options);
    std::fputs("setup: no display can be opened; installing without the window, as with --silent\n",
               stderr);
  }
  return do_install(options, nullptr) ? 0 : 1;
}

}  // namespace

int setup_main(int argc, char** argv, SetupFrontEnd& front_end) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Stays 1 when running out of memory cuts run short; the log is closed on that path too.
  int exit_code = 1;
  try {
    exit_code = run(parse_command_line(arguments), front_end);
  } catch (const std::bad_alloc&) {
    setup_log_failure("ERROR: %s", kOutOfMemory);
  }
  setup_log_close();
  return exit_code;
}
