// Where the running program lives.
#pragma once

#include <string>

// Full path of the running executable; empty when it cannot be read.
std::string executable_path();

// The folder that holds the running executable (without a trailing slash).
std::string executable_folder();

// Load address of the executable, printed beside host addresses in the log so
// that they can be matched with the binary.
const void* executable_base();
