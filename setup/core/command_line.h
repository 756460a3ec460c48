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
  std::optional<std::string> cd;   // Given by /cd.
  std::optional<std::string> dir;  // Given by /dir.
  // The first argument setup refuses: one that is neither a switch nor a
  // switch's value, or a switch whose value is missing.
  std::optional<std::string> refused_argument;
  bool refused_for_missing_value = false;
};

// Reads the arguments after the program name. The first /uninstall or
// /uninstall2 <folder> decides the action. Refused, the first one kept in
// `refused_argument` for setup to name before it does anything: an argument
// that is no switch, and a switch that takes a value (/cd, /dir, /uninstall2)
// but stands last or is followed by a switch (any known one, or anything
// written --name).
CommandLine parse_command_line(std::span<const std::string> arguments);

// What setup says of the refused argument, without the usage.
std::string refusal_text(const CommandLine& line);

// The text that --help prints.
const char* setup_usage();
