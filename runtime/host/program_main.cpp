/*
 * Takes the program from its command line to its exit code, on one thread. The log is opened early
 * so that later steps can report to it, then SDL, sound, guest memory, the machine and the window
 * are brought up in that order before the game runs. A failure of SDL or of guest memory ends the
 * start-up through rt_fatal_before_start.
 */
#include "runtime/host/program_main.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "game/registry/entered_entries.h"
#include "runtime/host/host_options.h"
#include "runtime/host/host_services.h"
#include "runtime/host/mixer.h"
#include "runtime/host/pace_report.h"
#include "runtime/host/presenter.h"
#include "runtime/host/program_usage.h"
#include "runtime/host/profiler.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/platform/guest_address_space.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/module_path.h"

int rt_main(int argc, char** argv) {
  install_host_services();
  const std::string folder = executable_folder();
  const CommandLine line = parse_command_line(argc, argv, folder + "/game");
  const std::string ignored = ignored_arguments_line(line);
  // Printed here because the log is not open yet; the same line is logged once it is.
  if (!ignored.empty()) std::fprintf(stderr, "%s\n", ignored.c_str());
  // Help returns before the log is opened or SDL is started, so there is nothing to shut down.
  if (line.help) {
    std::fputs(merix_usage(), stdout);
    return 0;
  }
  g_game_root = line.game_root;

  rt_log_open(folder + "/merix.log");
  rt_log_printf("Velmora - Korvel runtime\nroot: %s\n", g_game_root.c_str());
  if (!ignored.empty()) rt_log_printf("%s\n", ignored.c_str());
  // Called from this thread because the profiler samples its caller, and rt_run_game below runs
  // here too.
  rt_start_profiler();

  // Before SDL starts: SDL leaves signal handlers alone that are in place.
  rt_end_on_termination_signals();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0)
    rt_fatal_before_start("SDL: %s", SDL_GetError());
  rt_start_audio();
  if (!guest_memory_reserve()) {
    // A null base means that the address range was not obtained; otherwise the range is there and
    // committing it failed.
    if (g_guest_base == nullptr) rt_fatal_before_start("cannot reserve guest address space");
    rt_fatal_before_start("cannot commit guest memory");
  }
  install_host_fault_handler(&rt_exception_handler);
  rt_reset_machine();
  rt_dos_init_directories();
  rt_load_options(folder);
  rt_create_window_and_device();

  rt_start_pace_report();
  const int code = rt_run_game(line.state);
  rt_end_pace_report();
  // Written after the game has returned, so that the list covers the whole run. A failed write is
  // logged and leaves the exit code as it is.
  if (const auto entered_list = env_value("MX_ENTERED")) {
    if (!write_entered_entries(*entered_list))
      rt_log_printf("cannot write the entered entries to %s\n", entered_list->c_str());
  }
  rt_log_printf("game finished\n");
  SDL_Quit();
  return code;
}
