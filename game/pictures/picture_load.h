// Loading a texture picture into the picture cache.
#pragma once

#include <cstdint>

// Game function: opens the picture prefix followed by `name`, else the bare
// name; a path already cached gains a user and its `Picture` goes to the
// `TextureEntry` at `entry`. Otherwise the decoder that the first three
// letters after the path's first dot select (GIF, LBM or PCX texts of the
// game's data, case ignored) decodes it into a new `Picture`, which goes to
// the entry and into the cache under the path. The picture's palette goes to
// the word at `palette_slot` when that is 0 and is freed otherwise. A file
// that does not open or decode leaves the entry as it was.
void picture_load(std::uint32_t name, std::uint32_t entry, std::uint32_t palette_slot);
