// The disc source that setup offers before the user chooses one.
#pragma once

#include <filesystem>
#include <string>

// The first optical drive that holds the game's disc; else the first .iso or
// .cue file in the folder beside the program (names in order) that is the
// game's disc; else empty.
std::string default_disc_source(const std::filesystem::path& program_folder);

// "~/Games/Velmora PC" in the user's home folder.
std::filesystem::path default_install_folder();
