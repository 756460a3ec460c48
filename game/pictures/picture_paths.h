// The picture library's path routines.
#pragma once

#include <cstdint>

// Writes to `output` the text after the path's first dot (empty when the
// path has none): B.GIF for A.B.GIF.
void picture_get_extension(std::uint32_t path, std::uint32_t output);
// Writes `source` to `destination` with its extension replaced by
// `extension`: the path up to its first dot that follows neither a dot nor a
// backslash (leading dots and ".." components stay), a dot, the extension.
// The address of the written terminating zero.
std::uint32_t picture_replace_extension(std::uint32_t destination, std::uint32_t source,
                                        std::uint32_t extension);
