// How much a user may still write on a disc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// The bytes an unprivileged user may still write in the file system that
// holds the path, or would hold it once made: the nearest folder above it
// that exists is asked. Nothing when the system cannot tell.
std::optional<std::uint64_t> free_disc_space(const std::filesystem::path& path);
