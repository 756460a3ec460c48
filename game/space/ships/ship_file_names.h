// The file names of the space scene's ships and picture objects, built with
// the run-time library's string routines in small buffers on the guest
// stack: whatever the lengths of the texts, a name is cut to its buffer and
// always ends there.
#pragma once

#include <cstdint>

// The buffers of a file name and of a copied shared name.
inline constexpr std::uint32_t kFileNameBytes = 16;
inline constexpr std::uint32_t kSharedNameBytes = 20;

// The text at `text` into the buffer of `bytes` bytes at `buffer`.
void copy_file_name(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t text);
// The text at `base` followed by the text at `suffix`.
void join_file_name(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t base,
               std::uint32_t suffix);
