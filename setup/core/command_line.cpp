/*
 * Parses setup's arguments in one pass from left to right and words the messages about them.
 * parse_command_line matches each argument against the known switches and fills a CommandLine. A
 * switch that takes a value also consumes the argument after it, unless looks_like_switch says
 * that a new switch starts there. A bad argument does not end the pass: it is noted in the result,
 * so the caller must look at refused_argument before acting on the rest.
 */
#include "setup/core/command_line.h"

#include "runtime/platform/case_blind_path.h"

namespace {

// Whether the argument is the switch written /name or --name.
bool is_switch(const std::string& argument, std::string_view name) {
  // The whole remainder must equal the name, so "/cd" is a switch while a path such as "/cd/game"
  // is not. A lone "/" is too short to be one.
  if (argument.size() > 1 && argument[0] == '/')
    return equal_case_blind(std::string_view(argument).substr(1), name);
  if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
    return equal_case_blind(std::string_view(argument).substr(2), name);
  }
  return false;
}

// Must list each switch that parse_command_line knows. One left out would, when written /name
// after --cd, --dir or --uninstall2, be taken as the value of that switch.
constexpr std::string_view kSwitchNames[] = {"quiet",     "silent",    "nodesktop", "nostartmenu",
                                             "force",     "cd",        "dir",       "help",
                                             "uninstall", "uninstall2"};

bool is_help(const std::string& argument) {
  // The short forms are compared exactly, so "-H" is not help although "/HELP" is.
  return is_switch(argument, "help") || argument == "-h" || argument == "/?";
}

// Whether the argument is a switch rather than a value: a switch setup knows,
// in either spelling, or anything written --name. A folder or disc whose name
// begins with "--" is written ./--name.
bool looks_like_switch(const std::string& argument) {
  // Unknown names count too: in "--cd --typo" the missing value of --cd is refused first, and
  // --typo is not swallowed as a disc.
  if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) return true;
  if (is_help(argument)) return true;
  for (const std::string_view name : kSwitchNames)
    if (is_switch(argument, name)) return true;
  return false;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  const auto refuse = [&line](const std::string& argument, bool missing_value) {
    // Later refusals are dropped, so the message names the leftmost problem.
    if (line.refused_argument) return;
    line.refused_argument = argument;
    line.refused_for_missing_value = missing_value;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The value of a switch that takes one, consumed; nothing when it is missing.
    const auto value = [&]() -> std::optional<std::string> {
      // Moving `i` keeps the loop from reading the value again as an argument. With "--cd /dir x",
      // /dir is a known switch: `i` stays, --cd is refused, and /dir then takes x.
      if (i + 1 < arguments.size() && !looks_like_switch(arguments[i + 1])) return arguments[++i];
      refuse(argument, true);
      return std::nullopt;
    };
    // Help still gives way to an uninstall switch, but not the other way round: "--help
    // --uninstall" uninstalls, and "--uninstall --help" does too.
    const bool undecided =
        line.action == SetupAction::install || line.action == SetupAction::help;
    if (is_switch(argument, "quiet")) {
      line.quiet = true;
    } else if (is_switch(argument, "silent")) {
      line.silent = true;
    } else if (is_switch(argument, "nodesktop")) {
      line.no_desktop = true;
    } else if (is_switch(argument, "nostartmenu")) {
      line.no_start_menu = true;
    } else if (is_switch(argument, "force")) {
      line.force = true;
    } else if (is_switch(argument, "cd")) {
      // When the switch is repeated the last one counts, and a repeat without a value clears the
      // earlier one.
      line.cd = value();
    } else if (is_switch(argument, "dir")) {
      line.dir = value();
    } else if (is_help(argument)) {
      if (line.action == SetupAction::install) line.action = SetupAction::help;
    } else if (is_switch(argument, "uninstall")) {
      if (undecided) line.action = SetupAction::uninstall;
    } else if (is_switch(argument, "uninstall2")) {
      // The folder is consumed even when the action is already decided; otherwise the next round
      // would refuse it as an unknown argument.
      const std::optional<std::string> folder = value();
      if (folder && undecided) {
        line.action = SetupAction::uninstall_second;
        line.uninstall_folder = *folder;
      }
    } else {
      refuse(argument, false);
    }
  }
  return line;
}

// Meant for a line with a refused argument. "--cd" at the end gives "'--cd' needs a value after
// it", a stray "foo" gives "unknown argument 'foo'".
std::string refusal_text(const CommandLine& line) {
  const std::string argument = "'" + line.refused_argument.value_or("") + "'";
  if (line.refused_for_missing_value) return argument + " needs a value after it";
  return "unknown argument " + argument;
}

const char* setup_usage() {
  return "Usage: setup [--silent] [--cd <disc>] [--dir <folder>] [--nodesktop] [--nostartmenu]\n"
         "             [--force]\n"
         "       setup --uninstall [--quiet]\n"
         "       setup --uninstall2 <folder> [--quiet]\n"
         "\n"
         "Installs Velmora from your own disc: a mounted disc or CD device, a folder\n"
         "holding a copy of the disc, or an image (.iso, .cue with its .bin, .nrg).\n"
         "Without --silent setup shows its window; without a display it installs as\n"
         "with --silent.\n"
         "\n"
         "  --silent        install at once, without a window; exit code 0 on success\n"
         "  --cd <disc>     the disc to install from (default: a drive or image found)\n"
         "  --dir <folder>  the install folder (default: ~/Games/Velmora PC)\n"
         "  --nodesktop     no desktop icon (with --silent)\n"
         "  --nostartmenu   no applications-menu entry (with --silent)\n"
         "  --force         install even into a folder whose \"game\" folder is not an\n"
         "                  installation of Velmora (the window asks instead); files\n"
         "                  in it with the names of the game's files are replaced\n"
         "  --uninstall     remove the installation that this uninstaller belongs to,\n"
         "                  after asking\n"
         "  --uninstall2 <folder>  remove the installation in the folder at once\n"
         "  --quiet         uninstall without questions or messages\n"
         "\n"
         "Each switch may also be written /name; any other argument, and a switch\n"
         "without its value, ends setup with exit code 2 before it does anything.\n"
         "The log is merix_setup.log in $XDG_STATE_HOME (else ~/.local/state);\n"
         "uninstalling lists there what it kept.\n";
}
