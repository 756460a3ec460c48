// setup's command line. Switches are accepted as /name and as --name, in any
// case: /silent, /quiet, /nodesktop, /nostartmenu, /force, /cd <path>,
// /dir <path>, /uninstall, /uninstall2 <folder>, and --help.
#pragma once

#include <optional>
#include <span>
#include <string>

enum class SetupAction {
  install,
  uninstall,         // First stage, from the install folder.
  uninstall_second,  // Second stage, with the install folder as argument.
  help,
};

struct CommandLine {
  SetupAction action = SetupAction::install;
  std::string uninstall_folder;  // For the second stage.
  bool quiet = false;            // No message boxes while uninstalling.
  bool silent = false;           // Install at once, without a window.
  bool no_desktop = false;
  bool no_start_menu = false;
  bool force = false;              // Install into a game folder that is not ours.
  std::optional<std::string> cd;   // Given by /cd (empty when it was the last argument).
  std::optional<std::string> dir;  // Given by /dir (likewise).
  // The first argument that is neither a switch nor a switch's value.
  std::optional<std::string> refused_argument;
};

// Reads the arguments after the program name. The first /uninstall or
// /uninstall2 with a folder decides the action; /uninstall2 as the last
// argument is passed over. Any other argument that is no switch is refused:
// the first one is kept in `refused_argument`, for setup to name before it
// does anything.
CommandLine parse_command_line(std::span<const std::string> arguments);

// The text that --help prints.
const char* setup_usage();
