// The synthetic install as a whole: the executable and every file the game
// reads from drives C: (hd) and D: (cd).
#pragma once

#include <filesystem>

// Writes the install into `folder` (made when missing; files of an earlier
// install there are replaced). Throws std::runtime_error on a failure.
void write_synthetic_install(const std::filesystem::path& folder);
