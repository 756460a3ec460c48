// Files and folders for the installer's tests, in a TemporaryFolder of the
// test's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/deflate_data.h"
#include "tests/support/temporary_folder.h"

Bytes bytes_of(std::string_view text);
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_bytes(const std::filesystem::path& path);

// Every regular file below a folder, by its path relative to the folder.
std::vector<std::pair<std::string, Bytes>> tree_files(const std::filesystem::path& folder);

// Every entry below a folder by its path relative to the folder, folders with
// a trailing '/', links not followed; sorted.
std::vector<std::string> tree_entries(const std::filesystem::path& folder);

// The environment of a user whose home is `home`: HOME, and the XDG data,
// config and state folders below it, as NAME=value.
std::vector<std::string> home_environment(const std::filesystem::path& home);

// Sets that environment in this process.
void use_home(const std::filesystem::path& home);

