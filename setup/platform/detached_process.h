// Starting a program that lives on after setup ends.
#pragma once

#include <filesystem>

// Starts the program without arguments in the working folder, in a session of
// its own, with setup's environment; setup does not wait for it. False when
// it could not be started.
bool start_detached(const std::filesystem::path& program,
                    const std::filesystem::path& working_folder);
