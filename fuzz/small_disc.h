// The data track of a small game disc, as cooked 2048-byte sectors: the
// disc images of the seeds and of the CUE target's BIN file hold it.
#pragma once

#include <filesystem>

#include "tests/support/deflate_data.h"

Bytes small_disc();

// The CUE target's sheet and BIN file: "<folder>/disc.cue" and "disc.bin",
// the small disc as raw Mode 1 sectors followed by four audio sectors.
std::filesystem::path write_small_bin_cue(const std::filesystem::path& folder);
