#include "setup/core/setup_main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "setup/core/command_line.h"
#include "setup/core/default_source.h"
#include "setup/core/install.h"
#include "setup/core/setup_log.h"
#include "setup/platform/running_program.h"
#include "setup/platform/xdg_dirs.h"

namespace {

void open_log() {
  const std::filesystem::path folder = xdg_state_home();
  make_private_dirs(folder);
  setup_log_open(folder / "merix_setup.log");
  setup_log("setup started");
}

SetupOptions default_options() {
  SetupOptions options;
  options.cd = default_disc_source(running_program_path().parent_path());
  options.dir = default_install_folder().string();
  setup_log("defaults: cd '%s' dir '%s'", options.cd.c_str(), options.dir.c_str());
  return options;
}

void apply_switches(const CommandLine& line, SetupOptions& options) {
  if (line.no_desktop) options.desktop_shortcut = false;
  if (line.no_start_menu) options.start_menu_shortcut = false;
  if (line.cd) options.cd = *line.cd;
  if (line.dir) options.dir = *line.dir;
}

// The parts of setup that later work brings; until then they say so and fail.
int not_available(const char* what) {
  std::fprintf(
      stderr, "setup: %s is not available in this build; use --silent --cd <disc> --dir <folder>\n",
      what);
  return 1;
}

}  // namespace

int setup_main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = parse_command_line(arguments);
  switch (line.action) {
    case SetupAction::help:
      std::fputs(setup_usage(), stdout);
      return 0;
    case SetupAction::uninstall:
    case SetupAction::uninstall_second:
      return not_available("uninstalling");
    case SetupAction::install:
      break;
  }

  open_log();
  SetupOptions options = default_options();
  apply_switches(line, options);
  if (!line.silent) {
    setup_log("ERROR: %s", "the setup window is not available in this build");
    setup_log_close();
    return not_available("the setup window");
  }
  const bool installed = do_install(options, nullptr);
  setup_log_close();
  return installed ? 0 : 1;
}
