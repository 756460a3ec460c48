// Files for the parsers that read paths: a scratch folder of the fuzz
// process's own below the temporary folder ($TMPDIR, else /tmp), removed when
// the process ends normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// Made at the first call.
const std::filesystem::path& scratch_folder();

// Writes the bytes as the whole file, with the folders above it.
void write_scratch_file(const std::filesystem::path& path, const std::uint8_t* data,
                        std::size_t size);
