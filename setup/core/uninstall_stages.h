// The two ways in to uninstalling: /uninstall from the installed uninstaller,
// which asks first, and /uninstall2 <folder>, which removes at once. Both
// remove the installation in this process (Linux lets a running program
// delete its own file) and refuse a folder that holds no recorded installation.
#pragma once

#include <filesystem>

#include "setup/core/user_prompt.h"

// Asks whether to remove the installation in the folder, then removes it and
// says so. Exit code 0 when it was removed or the user said No, 1 when the
// folder holds no installation.
int uninstall_after_asking(const std::filesystem::path& folder, UserPrompt& prompt);

// Removes the installation in the folder and says so; exit codes as above.
int uninstall_at_once(const std::filesystem::path& folder, UserPrompt& prompt);
