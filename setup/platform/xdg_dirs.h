// The user's folders after the XDG base-directory and user-dirs conventions.
#pragma once

#include <filesystem>

// $HOME, else the home folder of the user's account.
std::filesystem::path home_dir();

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::filesystem::path xdg_state_home();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path xdg_data_home();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path xdg_config_home();

// Where menu entries live: the applications folder of the data home.
std::filesystem::path user_applications_dir();

// The desktop folder named by XDG_DESKTOP_DIR in user-dirs.dirs, else ~/Desktop.
std::filesystem::path user_desktop_dir();

// Expands a leading "~" or "~/" to the home folder; other texts are returned as
// they are.
std::filesystem::path expand_home(std::string_view text);

// Creates the folder and its missing parents with mode 0700, as the base-directory
// convention asks; true when it is a folder afterwards.
bool make_private_dirs(const std::filesystem::path& folder);
