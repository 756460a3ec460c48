// How much a user may still write on a disc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

// The bytes an unprivileged user may still write in the file system that
// holds the path, or would hold it once made: the nearest folder above it
// that exists is asked. Nothing when the system cannot tell.
std::optional<std::uint64_t> free_disc_space(const std::filesystem::path& path);

// Asks how many bytes may still be written in the file system that holds a
// folder; nothing when that cannot be told: free_disc_space, or a test's own.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
