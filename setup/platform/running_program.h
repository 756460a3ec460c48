// Where the running program lives.
#pragma once

#include <filesystem>

// Full path of the running executable; empty when it cannot be read.
std::filesystem::path running_program_path();
