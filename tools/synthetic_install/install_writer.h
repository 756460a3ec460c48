// The synthetic install as a whole: the executable and every file the game
// reads from drives C: (hd) and D: (cd).
#pragma once

#include <filesystem>

// Writes the install into `folder`, which must be missing or empty: a
// folder with files in it may hold a real install, which the synthetic one
// would overwrite. Throws std::runtime_error on a failure or such a folder.
// With `debug`, the game's debug flag is set at load.
void write_synthetic_install(const std::filesystem::path& folder, bool debug);
