// Pictures that the space code loads for itself, outside the picture cache:
// one file through the picture library's stream, its decoder chosen by the
// last three letters of its name, into a `Picture` the caller owns.
#pragma once

#include <cstdint>

// The new `Picture` of the file `name`; 0 when the name is shorter than
// three letters, the file does not open, its last three letters name no
// decoder or the decoder fails. The stream is closed again on every path.
std::uint32_t picture_load_by_extension(std::uint32_t name);
// Frees the picture's pixels (when it has any) and the picture.
void picture_free_loaded(std::uint32_t picture);
