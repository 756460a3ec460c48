/*
 * Works out the user's folders from environment variables, with fallbacks below the home folder.
 * The three xdg functions share absolute_from_env, which falls back on home_dir; user_desktop_dir
 * first looks into a file below xdg_config_home. Only make_private_dirs changes the disc; the
 * other functions return paths that may not exist.
 */
#include "setup/platform/xdg_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path absolute_from_env(const char* name, const char* fallback_below_home) {
  const char* value = std::getenv(name);
  // A relative or empty value counts as unset, so it cannot tie the result to the current folder.
  if (value != nullptr && value[0] == '/') return value;
  return home_dir() / fallback_below_home;
}

// Reads one value of user-dirs.dirs: a line NAME="$HOME/Folder" or NAME="/abs".
std::filesystem::path user_dir_from_config(const std::string& key) {
  std::ifstream file(xdg_config_home() / "user-dirs.dirs");
  std::string line;
  const std::string prefix = key + "=\"";
  while (std::getline(file, line)) {
    // The first line with the name decides, even when its value is unusable; the empty path then
    // makes user_desktop_dir use its default.
    if (line.rfind(prefix, 0) != 0) continue;
    const std::size_t close = line.find('"', prefix.size());
    if (close == std::string::npos) return {};
    const std::string value = line.substr(prefix.size(), close - prefix.size());
    // substr(6) drops "$HOME/", so "$HOME/Work" becomes Work below the home folder.
    if (value.rfind("$HOME/", 0) == 0) return home_dir() / value.substr(6);
    if (value == "$HOME") return {};  // The convention's way of saying "not set".
    if (!value.empty() && value[0] == '/') return value;
    return {};
  }
  return {};
}

}  // namespace

std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return "/";
}

std::filesystem::path xdg_state_home() {
  return absolute_from_env("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path xdg_data_home() { return absolute_from_env("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path xdg_config_home() { return absolute_from_env("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path user_applications_dir() { return xdg_data_home() / "applications"; }

std::filesystem::path user_desktop_dir() {
  std::filesystem::path configured = user_dir_from_config("XDG_DESKTOP_DIR");
  if (!configured.empty()) return configured;
  return home_dir() / "Desktop";
}

std::filesystem::path expand_home(std::string_view text) {
  if (text == "~") return home_dir();
  if (text.rfind("~/", 0) == 0) return home_dir() / std::string(text.substr(2));
  return std::string(text);
}

bool make_private_dirs(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    // For /a/b this tries /, /a and /a/b in turn. Failures of mkdir are ignored, since the check
    // at the end decides, and existing folders keep their mode.
    partial /= part;
    mkdir(partial.c_str(), 0700);  // An existing folder is the common case.
  }
  std::error_code error;
  return std::filesystem::is_directory(folder, error);
}
